// The calling-mode and call-forwarding pages as a user meets them, signed in
// with the demo account against the local test service and Kamailio: the
// VoIP switch unregisters the extension at Kamailio and registers it again;
// a forwarding change reaches the service.
#include "integration/rest/signed_in_app.h"

#include "data/network/network_status_handler.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "sip/sip_call_manager.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_forwarding/call_forwarding_page.h"
#include "ui/settings/call_forwarding/forwarding_number_sheet.h"
#include "ui/settings/calling_mode/calling_mode_page.h"
#include "ui/settings/settings_switch.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Upper bound in milliseconds for each wait on the service or Kamailio; a wait ends as soon as its
// condition holds.
constexpr int kNetworkMs = 20000;

// Kamailio's log from `offset` on.
QString kamailioLogFrom(qint64 offset)
{
    // Opened afresh on each call, so a polling caller sees lines appended since its last look. An
    // unset variable or unreadable file gives empty text, which a waiting caller meets as a
    // time-out.
    QFile f(qEnvironmentVariable("QUORVIX_KAMAILIO_LOG"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The offset counts bytes, as kamailioLogSize() does, so the seek comes before the UTF-8
    // decoding; an index into the decoded string could differ.
    f.seek(offset);
    return QString::fromUtf8(f.readAll());
}

// Taken just before an action, this marks where its log lines will begin. A missing file counts as
// 0, which means reading from the start.
qint64 kamailioLogSize()
{
    return QFile(qEnvironmentVariable("QUORVIX_KAMAILIO_LOG")).size();
}

// Each test starts signed in, with a plain widget at the bottom of the navigator as the opener of
// the page under test. Members are destroyed in reverse order, so the manager reference and the
// navigator go before the app they depend on.
class SettingsPagesAgainstServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before signing in.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.signIn(kDemoEmail, kDemoPassword, kNetworkMs));
        navigator.resize(1000, 760);
        caller = new QWidget();
        navigator.push(caller);
        navigator.show();
    }
    void TearDown() override
    {
        // Null unless the test fetched the manager, so the forwarding test skips this. The pause
        // leaves time for the removal to go out before the manager is destroyed, and both come
        // before the app closes.
        if (manager) {
            manager->unregister();
            spinFor(300);
            manager->destroy();
        }
        app.close(navigator);
    }

    SignedInApp app;
    AppNavigator navigator;
    QWidget* caller = nullptr;
    std::shared_ptr<SipCallManager> manager;
};

// REGISTER lines of the extension in the log: "expires=60" registers,
// "expires=0" removes the registration.
::testing::AssertionResult registerLogged(qint64 offset, const QString& extension, const QString& expires)
{
    // The space after the expiry is part of the match: "expires=60 " does not accept
    // "expires=600".
    const QRegularExpression line(QStringLiteral("REGISTER user=%1 expires=%2 ").arg(extension, expires));
    if (waitUntil([&] { return line.match(kamailioLogFrom(offset)).hasMatch(); }, kNetworkMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Kamailio saw no REGISTER of " << extension.toStdString() << " with expires="
                                         << expires.toStdString();
}

TEST_F(SettingsPagesAgainstServiceTest, VoipSwitchUnregistersAtKamailioAndRegistersAgain)
{
    for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN", "QUORVIX_KAMAILIO_LOG"})
        ASSERT_FALSE(qEnvironmentVariableIsEmpty(v)) << v << " is not set: run through scripts/test";
    // Set before the manager is fetched, so the values are in place for whatever it builds. They
    // stay set for the rest of the process.
    qputenv("QUORVIX_MEDIA_LOOPBACK", "1");
    qputenv("QUORVIX_MEDIA_TEST_MODE", "1");
    manager = app.injector().getDependency<SipCallManager>();
    SipConnectingStatus status = SipConnectingStatus::NONE;
    Subscription connection =
        manager->getConnectionStream().listen([&](const SipConnectingStatus& s) { status = s; });
    qint64 offset = kamailioLogSize();
    manager->registerAccount();
    ASSERT_TRUE(registerLogged(offset, QStringLiteral("1001"), QStringLiteral("60")));
    // CONNECTING is the value this test expects while the extension is registered, and the one it
    // expects to be left after the removal.
    ASSERT_TRUE(waitUntil([&] { return status == SipConnectingStatus::CONNECTING; }, kNetworkMs));

    auto* page = new CallingModePage();
    NavigationUtils::push(caller, page);
    ASSERT_TRUE(waitUntil([&] { return page->voipSwitch()->isOn(); }, kNetworkMs));

    offset = kamailioLogSize();
    page->voipSwitch()->click();
    EXPECT_FALSE(page->voipSwitch()->isOn());
    EXPECT_FALSE(app.injector().getDependency<ConfigsRepository>()->getSIPCallConfig());
    EXPECT_TRUE(registerLogged(offset, QStringLiteral("1001"), QStringLiteral("0")));
    EXPECT_TRUE(waitUntil([&] { return status != SipConnectingStatus::CONNECTING; }, kNetworkMs));

    // A new offset is essential here: from the first one, the "expires=60" line of the opening
    // registration would match at once and prove nothing.
    offset = kamailioLogSize();
    page->voipSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return page->voipSwitch()->isOn(); }, kNetworkMs)) << "the extension was not found";
    EXPECT_TRUE(app.injector().getDependency<ConfigsRepository>()->getSIPCallConfig());
    EXPECT_TRUE(registerLogged(offset, QStringLiteral("1001"), QStringLiteral("60")));
    EXPECT_TRUE(waitUntil([&] { return status == SipConnectingStatus::CONNECTING; }, kNetworkMs));
}

// Forwarding of the first voice number switched on with a typed number and
// off again: each change is read back from the service.
TEST_F(SettingsPagesAgainstServiceTest, AForwardingChangeReachesTheService)
{
    // The connection is looked at once, as the home shell does at start.
    auto network = app.injector().getDependency<NetworkStatusHandler>();
    bool looked = false;
    network->initConnectivity([&] { looked = true; });
    ASSERT_TRUE(waitUntil([&] { return looked; }, kNetworkMs));
    ASSERT_NE(network->currentStatus(), NetworkStatus::none) << "the repository would answer from its cache";
    auto calls = app.injector().getDependency<CallRepository>();
    // Turns the callback into a return value by waiting for it. The failures are non-fatal because
    // ASSERT macros cannot be used in a lambda that returns a value; the empty list returned
    // instead stops the test at the caller's isEmpty() check.
    auto readNumbers = [&]() -> QList<Destination> {
        std::optional<Result<QList<Destination>>> answer;
        calls->getVoiceDestinations([&](Result<QList<Destination>> r) { answer = std::move(r); });
        if (!waitUntil([&] { return answer.has_value(); }, kNetworkMs)) {
            ADD_FAILURE() << "no answer with the voice numbers";
            return {};
        }
        if (answer->isError()) {
            ADD_FAILURE() << "voice numbers: " << answer->getError().describe().toStdString();
            return {};
        }
        return answer->value();
    };
    // Shared with the page, which is expected to write its changes into it; `first` below is a
    // copy and keeps the values from before.
    auto records = std::make_shared<QList<Destination>>(readNumbers());
    ASSERT_FALSE(records->isEmpty());
    const Destination first = records->first();
    const bool wasOn = first.destinationForwardingStatus == QStringLiteral("true");

    std::optional<QVariant> result;
    auto* page = new CallForwardingPage(records);
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    ASSERT_FALSE(page->switches().isEmpty());
    // The service may hold the number as already forwarded. Switching it off first makes the next
    // click a switch-on, which opens the number sheet.
    if (wasOn) {
        page->switches()[0]->click();
        ASSERT_TRUE(waitUntil([&] { return !page->switches()[0]->isOn(); }, kNetworkMs));
    }

    page->switches()[0]->click();
    ASSERT_TRUE(page->sheet());
    QLineEdit* field = page->sheet()->field()->lineEdit();
    // Any number already in the field would otherwise mix with the typed digits. The ten digits
    // 7865550142 are expected back from the service as 786-555-0142.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("7865550142"));
    QTest::mouseClick(page->sheet()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->switches()[0]->isOn(); }, kNetworkMs));
    EXPECT_TRUE(page->saved());
    // Read again through the repository rather than from `records`, so the check does not rest on
    // the page's own copy.
    QList<Destination> stored = readNumbers();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.first().destinationUuid, first.destinationUuid);
    EXPECT_EQ(stored.first().destinationForwardingStatus, QStringLiteral("true"));
    EXPECT_EQ(stored.first().ringGroupForwardDestination, QStringLiteral("786-555-0142"));
    EXPECT_EQ((*records)[0].destinationForwardingStatus, QStringLiteral("true")) << "the opener's record follows";

    // Switching off asks for no number, so no sheet is handled here.
    page->switches()[0]->click();
    ASSERT_TRUE(waitUntil([&] { return !page->switches()[0]->isOn(); }, kNetworkMs));
    stored = readNumbers();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.first().destinationForwardingStatus, QStringLiteral("false"));
    EXPECT_EQ(stored.first().ringGroupForwardDestination, QStringLiteral("786-555-0142")) << "the number is kept";

    // Leaving the page hands its result to the callback given at the push; true tells the opener
    // that something was saved.
    navigator.maybePop();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_TRUE(result->toBool());
}

}  // namespace
