// The calls page as a user meets it, against the local test service and
// Kamailio: signed in with the demo account, the real page, controllers and
// repositories; searching, paging, playing a recording, blocking a number
// and calling back from a row.
#include "integration/rest/service_fixture.h"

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
#include "ui/call_history/call_page.h"
#include "ui/common/navigation/app_navigator.h"

#include <QLineEdit>
#include <QTest>
#include <QUuid>

namespace {

constexpr int kNetworkMs = 20000;
const QString kRecordedCall = QStringLiteral("a1000000-0000-4000-8000-000000000001");  // Alice Archer
const QString kPlainCall = QStringLiteral("a1000000-0000-4000-8000-000000000002");     // to 7185550199

class CallPageTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        registry = std::make_unique<RegistryScope>(true);
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        SecureStore::setInstanceForTesting(
            std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs));
        Injector& injector = registry->injector();
        std::optional<Result<LoginModel>> login;
        injector.getDependency<UserRepository>()->login(QString::fromUtf8(kDemoEmail), QString::fromUtf8(kDemoPassword),
                                                        [&](Result<LoginModel> r) { login = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return login.has_value(); }, kNetworkMs));
        ASSERT_TRUE(login->isSuccess());
        injector.getDependency<ConfigsRepository>()->setSIPCallConfig(true);
        injector.getDependency<ConfigsRepository>()->setDISACallConfig(false);

        navigator.resize(1100, 760);
        page = new CallPage();
        navigator.push(page);
        navigator.show();
    }

    void TearDown() override
    {
        navigator.hide();
        while (navigator.depth() > 0 && navigator.pop()) {
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (manager) {
            manager->unregister();
            spinFor(300);
            manager->destroy();
        }
        registry.reset();
        SecureStore::setInstanceForTesting(nullptr);
    }

    int rows() const { return page->recentsModel().rowCount(); }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < rows(); ++r)
            if (page->recentsModel().rowAt(r).call.xmlCdrUuid == id) return r;
        return -1;
    }
    bool rowsSettle(int count) const
    {
        return waitUntil([&] { return rows() == count && page->recentsFrame()->listShown(); }, kNetworkMs);
    }
    template <class W>
    W* onTop() const
    {
        QWidget* top = navigator.topView();
        return top ? top->findChild<W*>() : nullptr;
    }

    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::unique_ptr<RegistryScope> registry;
    AppNavigator navigator;
    CallPage* page = nullptr;
    std::shared_ptr<SipCallManager> manager;
};

TEST_F(CallPageTest, SearchesPagesAndPlaysARecording)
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

TEST_F(CallPageTest, BlocksANumberWithADescription)
{
    ASSERT_TRUE(rowsSettle(29));
    const int row = rowOf(kPlainCall);
    ASSERT_GE(row, 0);
    page->chooseMenuEntry(row, CallRowMenuEntry::block);
    BlockNumberWidget* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = onTop<BlockNumberWidget>()) != nullptr; }, 5000));
    const QString description = QStringLiteral("Test block ") + QUuid::createUuid().toString(QUuid::Id128);
    sheet->description()->setText(description);
    sheet->pressYes();

    // The service received the block from this session, and the list reloads.
    const auto token = registry->injector().getDependency<TokenDao>()->getSavedToken();
    ASSERT_TRUE(token);
    const QString bearer = QStringLiteral("Bearer ") + token->token;
    const auto blockedHere = [&] {
        for (const QJsonValue& v : requestsWith(QStringLiteral("callblocks"))) {
            const QJsonObject r = v.toObject();
            const QJsonObject headers = r.value("headers").toObject();
            for (auto it = headers.begin(); it != headers.end(); ++it) {
                if (it.key().compare(QStringLiteral("Authorization"), Qt::CaseInsensitive) == 0 &&
                    it.value().toString() == bearer && r.value("method").toString() == QStringLiteral("POST"))
                    return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(blockedHere, kNetworkMs));
    ASSERT_TRUE(rowsSettle(29));
}

TEST_F(CallPageTest, CallingBackFromARowStartsTheCallOnTheSoftphone)
{
    for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN"}) {
        if (qEnvironmentVariableIsEmpty(v)) GTEST_FAIL() << v << " is not set: run through scripts/test";
    }
    qputenv("QUORVIX_MEDIA_LOOPBACK", "1");
    qputenv("QUORVIX_MEDIA_TEST_MODE", "1");
    manager = registry->injector().getDependency<SipCallManager>();
    QList<CallViewState> views;
    manager->setViewCallAction([&](CallViewState s) { views << s; });
    SipCallModelRef model;
    Subscription sub = manager->getCallStream().listen([&](const SipCallModelRef& m) { model = m; });
    SipConnectingStatus status = SipConnectingStatus::NONE;
    Subscription statusSub = manager->getConnectionStream().listen([&](const SipConnectingStatus& s) { status = s; });
    manager->registerAccount();
    ASSERT_TRUE(waitUntil([&] { return status == SipConnectingStatus::CONNECTING; }, kNetworkMs));

    ASSERT_TRUE(rowsSettle(29));
    const int row = rowOf(kPlainCall);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(page->recentsList()->clickButton(row, static_cast<int>(CallRowButton::call)));
    // The call manager places the call to the row's number and the softphone
    // is told to show it.
    ASSERT_TRUE(waitUntil([&] { return views.contains(CallViewState::GO_TO); }, 10000));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->phoneNumber, QStringLiteral("7185550199"));
    manager->handUpCall(false, {});
    EXPECT_TRUE(waitUntil([&] { return !views.isEmpty() && views.last() == CallViewState::NONE; }, 10000));
}

}  // namespace
