// The calls page as a user meets it, against the local test service and
// Kamailio: signed in with the demo account, the real page, controllers and
// repositories; searching, paging, playing a recording, blocking a number
// and calling back from a row.
#include "integration/rest/signed_in_app.h"

#include "access/access_manager.h"
#include "data/dao/token_dao.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "platform/core/platform_services.h"
#include "sip/sip_call_manager.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/audio/audio_player_widget.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/call_history/block_number_widget.h"
#include "ui/call/softphone/softphone_active_call_card.h"
#include "ui/call/softphone/softphone_calling_card.h"
#include "ui/call/softphone/softphone_dialer.h"
#include "ui/call/softphone/softphone_panel.h"
#include "ui/call_history/call_page.h"
#include "ui/call_history/call_tabs_bar.h"
#include "ui/call_history/voice_mail_page.h"
#include "ui/common/navigation/app_navigator.h"

#include <QLineEdit>
#include <QTest>
#include <QUuid>

namespace {

constexpr int kNetworkMs = 20000;
const QString kRecordedCall = QStringLiteral("a1000000-0000-4000-8000-000000000001");  // Alice Archer
const QString kPlainCall = QStringLiteral("a1000000-0000-4000-8000-000000000002");     // to 7185550199

class CallPageAgainstServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.signIn(kDemoEmail, kDemoPassword, kNetworkMs));
        ASSERT_TRUE(app.injector().getDependency<AccessManager>()->hasCallAccess());

        navigator.resize(1100, 760);
        page = new CallPage();
        navigator.push(page);
        navigator.show();
    }

    void TearDown() override
    {
        softphone.stop();
        app.close(navigator);
    }

    int rows() const { return page->recentsModel().rowCount(); }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < rows(); ++r)
            if (page->recentsModel().rowAt(r).call.xmlCdrUuid == id) return r;
        return -1;
    }
    ::testing::AssertionResult rowsSettle(int count) const
    {
        if (waitUntil([&] { return rows() == count && page->recentsFrame()->listShown(); }, kNetworkMs))
            return ::testing::AssertionSuccess();
        const auto& errors = page->controller().errorMessageStream();
        return ::testing::AssertionFailure()
               << "rows " << rows() << ", models " << page->controller().models().size() << ", error "
               << (errors.hasValue() && errors.value() ? errors.value()->toStdString() : std::string("none"));
    }
    template <class W>
    W* onTop() const
    {
        QWidget* top = navigator.topView();
        return top ? top->findChild<W*>() : nullptr;
    }

    SignedInApp app;
    SoftphoneCallWatch softphone;
    AppNavigator navigator;
    CallPage* page = nullptr;
};

TEST_F(CallPageAgainstServiceTest, SearchesPagesAndPlaysARecording)
{
    // The first page of 30 (one entry the service sends without a start).
    ASSERT_TRUE(rowsSettle(29));
    EXPECT_EQ(page->recentsModel().rowAt(0).call.xmlCdrUuid, kRecordedCall);

    // Typing searches half a second after the last key; two letters do not.
    QLineEdit* field = page->searchBar()->searchField();
    QTest::keyClicks(field, QStringLiteral("al"));
    spinFor(800);
    EXPECT_EQ(rows(), 29);
    QTest::keyClicks(field, QStringLiteral("ice"));
    ASSERT_TRUE(rowsSettle(1));
    EXPECT_EQ(page->rowAt(0).name, QStringLiteral("Alice Archer"));
    page->searchBar()->clearAndSearch();
    ASSERT_TRUE(rowsSettle(29));

    // Scrolling to the end asks for the next page.
    page->recentsList()->scrollToBottom();
    ASSERT_TRUE(rowsSettle(59));

    // The recording of the first call plays in the player sheet.
    const int recorded = rowOf(kRecordedCall);
    ASSERT_GE(recorded, 0);
    ASSERT_TRUE(page->recentsList()->clickButton(recorded, static_cast<int>(CallRowButton::play)));
    AudioPlayerWidget* player = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (player = onTop<AudioPlayerWidget>()) != nullptr; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return player->isShowingPlayer() || !player->errorText().isEmpty(); }, kNetworkMs));
    EXPECT_TRUE(player->isShowingPlayer()) << player->errorText().toStdString();
    EXPECT_EQ(player->remainingText().isEmpty(), false);
}

// A fresh sign-in opens the calls page on Recents; the Voicemail tab asks
// the service for its first page when it is first shown, not the empty
// cache of a new installation.
TEST_F(CallPageAgainstServiceTest, TheVoicemailTabLoadsFromTheServiceWhenFirstShown)
{
    ASSERT_TRUE(rowsSettle(29));
    const auto voicemailRequests = [&] {
        int n = 0;
        for (const QJsonValue& v : requestsWith(QStringLiteral("voicemails/domain")))
            n += v.toObject().value("method").toString() == QStringLiteral("GET");
        return n;
    };
    const int before = voicemailRequests();
    page->tabsBar()->select(1);
    VoiceMailPage* voicemail = page->voiceMailPage();
    ASSERT_TRUE(waitUntil([&] { return voicemail->model().rowCount() == 29; }, kNetworkMs))
        << voicemail->model().rowCount();
    EXPECT_EQ(voicemailRequests(), before + 1);
    EXPECT_TRUE(voicemail->frame()->listShown());
}

// Blocking from a row: the row and its menu follow (Unblock, no Call), and
// unblocking from the same row turns them back, each without a refresh.
TEST_F(CallPageAgainstServiceTest, BlockingAndUnblockingFromARowChangeTheRowAtOnce)
{
    ASSERT_TRUE(rowsSettle(29));
    const int row = rowOf(kPlainCall);
    ASSERT_GE(row, 0);
    const auto blockOf = [&]() -> std::optional<BlockNumber> {
        const int r = rowOf(kPlainCall);
        return r >= 0 ? page->recentsModel().rowAt(r).call.callBlock : std::nullopt;
    };
    const auto menuOf = [&] {
        return callRowMenu(CallPage::factsOf(page->recentsModel().rowAt(rowOf(kPlainCall))),
                           page->controller().access());
    };
    ASSERT_FALSE(blockOf());
    ASSERT_TRUE(menuOf().contains(CallRowMenuEntry::block));

    page->chooseMenuEntry(row, CallRowMenuEntry::block);
    BlockNumberWidget* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = onTop<BlockNumberWidget>()) != nullptr; }, 5000));
    const QString description = QStringLiteral("Test block ") + QUuid::createUuid().toString(QUuid::Id128);
    sheet->description()->setText(description);
    const double since = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 1;
    sheet->pressYes();

    // The service received the block; the row shows it with the service's rule.
    const auto sentSince = [&](const char* method) {
        for (const QJsonValue& v : requestsWith(QStringLiteral("callblocks"))) {
            const QJsonObject r = v.toObject();
            if (r.value("method").toString() == QLatin1String(method) && r.value("time").toDouble() >= since)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return sentSince("POST"); }, kNetworkMs));
    ASSERT_TRUE(waitUntil([&] { return blockOf() && blockOf()->callBlockUuid; }, kNetworkMs));
    const QString uuid = *blockOf()->callBlockUuid;
    // Whatever happens below, the shared service forgets the block again.
    struct Unblock {
        std::shared_ptr<CallRepository> calls;
        QString uuid;
        ~Unblock()
        {
            bool answered = false;
            calls->unblockNumber(uuid, [&](Result<bool>) { answered = true; });
            waitUntil([&] { return answered; }, kNetworkMs);
        }
    } unblockAfter{app.injector().getDependency<CallRepository>(), uuid};
    EXPECT_TRUE(menuOf().contains(CallRowMenuEntry::unblock));
    EXPECT_FALSE(menuOf().contains(CallRowMenuEntry::block));
    EXPECT_FALSE(menuOf().contains(CallRowMenuEntry::call));
    EXPECT_EQ(rows(), 29);

    page->chooseMenuEntry(rowOf(kPlainCall), CallRowMenuEntry::unblock);
    ASSERT_TRUE(waitUntil([&] { return sentSince("DELETE"); }, kNetworkMs));
    ASSERT_TRUE(waitUntil([&] { return !blockOf(); }, kNetworkMs));
    EXPECT_TRUE(menuOf().contains(CallRowMenuEntry::block));
    EXPECT_TRUE(menuOf().contains(CallRowMenuEntry::call));
}

TEST_F(CallPageAgainstServiceTest, CallingBackFromARowStartsTheCallOnTheSoftphone)
{
    ASSERT_TRUE(softphone.start(app.injector(), kNetworkMs));
    EXPECT_EQ(softphone.softphone->mainCard(), static_cast<QWidget*>(softphone.softphone->dialer()));

    ASSERT_TRUE(rowsSettle(29));
    const int row = rowOf(kPlainCall);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(page->recentsList()->clickButton(row, static_cast<int>(CallRowButton::call)));
    // The call manager places the call to the row's number and the softphone
    // shows it.
    ASSERT_TRUE(softphone.callShown());
    EXPECT_EQ(softphone.model->phoneNumber, QStringLiteral("7185550199"));
    EXPECT_TRUE(softphone.hangUp());
}

}  // namespace
