#include "private_kamailio.h"
#include "sipp_process.h"

#include "access/access_manager_impl.h"
#include "access/device_permission_manager_impl.h"
#include "data/secure/secure_store.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/desktop/desktop_parking_slots.h"
#include "sip/sip_call_manager_impl.h"
#include "sip/sip_stack_agent_impl.h"
#include "sip/sip_ua_helper.h"
#include "sip_test_media/test_media_session.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/fakes/stub_user_repository.h"
#include "support/wait.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "ui/call/softphone/softphone_panel_model.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSslCertificate>

#include <gtest/gtest.h>

// Parking as the softphone does it, against a Kamailio of the test's own and
// sipp: the call manager registers, which subscribes the four park slots;
// a call to sipp is parked on "*5901" (the slot marked, then a blind transfer
// to the code), the slot's NOTIFY reports it busy with the parked party, a
// click on the busy slot retrieves it (a call to "*5901", which Kamailio
// hands to the slot's holder), and the slot's last NOTIFY frees it.

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

constexpr int kSipMs = 20000;

// The desktop services of the call manager, as far as parking goes: the
// park-slot subscriptions of each agent start.
class ParkingDesktopServices : public RecordingDesktopCallServices {
public:
    ParkingDesktopServices(DesktopParkingSlots& parking, SipUAHelper& helper) : slots_(parking), helper_(helper) {}
    void ensureParkSlotsSubscribed(const QString& domain) override
    {
        RecordingDesktopCallServices::ensureParkSlotsSubscribed(domain);
        slots_.ensureSubscribed(helper_, domain);
    }

private:
    DesktopParkingSlots& slots_;
    SipUAHelper& helper_;
};

TEST(ParkingAgainstKamailio, AParkedCallShowsInItsSlotAndIsRetrievedFromIt)
{
    for (const char* v : {"QUORVIX_KAMAILIO_RUNNER", "QUORVIX_KAMAILIO_DIR", "QUORVIX_SIP_DOMAIN", "QUORVIX_TEST_CA_CERT"}) {
        if (qEnvironmentVariableIsEmpty(v))
            GTEST_FAIL() << v << " is not set: run the tests through tests/peers/with-peers (scripts/test)";
    }
    // Our own Kamailio: no other test's park-slot subscription may reach
    // this test's slot holder.
    PrivateKamailio kamailio;
    QString error;
    ASSERT_TRUE(kamailio.start(&error)) << error.toStdString();
    const QString domain = env("QUORVIX_SIP_DOMAIN");
    const QString slotCode = QStringLiteral("*5901");

    // The slot's holder, registered as park+*5901, which is also the far end
    // of the call to park.
    SippProcess park;
    ASSERT_TRUE(park.start(QStringLiteral("park_slot"),
                           {QStringLiteral("-key"), QStringLiteral("slot"), slotCode, QStringLiteral("-m"), QStringLiteral("3")}))
        << park.output().toStdString();
    SippProcess registrar;
    ASSERT_TRUE(registrar.start(QStringLiteral("register_park"),
                                {QStringLiteral("-key"), QStringLiteral("slot"), slotCode, QStringLiteral("-key"),
                                 QStringLiteral("contact_port"), QString::number(park.port())},
                                kamailio.udpAddress()));
    ASSERT_EQ(registrar.waitForExit(), 0) << registrar.output().toStdString();

    // A signed-in user with the call role and an account on that Kamailio.
    auto users = std::make_shared<StubUserRepository>();
    User user;
    user.roles = {QStringLiteral("ROLE_DOMAIN_CALL")};
    users->user = Result<User>::success(user);
    const QString extension = QStringLiteral("pk%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    users->sipConfig = SipConfigModel{extension, kamailio.password(), domain};
    auto access = std::make_shared<AccessManagerImpl>([users]() -> std::shared_ptr<UserRepository> { return users; });
    auto calls = std::make_shared<FakeCallRepository>();

    QFile caFile(env("QUORVIX_TEST_CA_CERT"));
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    auto helper = std::make_shared<SipUAHelper>(
        std::make_unique<SipStackAgentImpl>(std::make_shared<TestMediaSessionFactory>()), std::function<bool()>{},
        QSslCertificate::fromData(caFile.readAll()));
    DesktopParkingSlots parking([calls] { return calls; }, {});

    auto prefs = std::make_shared<FakePreferences>();
    auto store = std::make_shared<SecureStore>(std::make_shared<InMemorySecureStoreBackend>(), prefs);
    SipCallManagerImpl::Environment environment;
    environment.accessManager = [access] { return access; };
    environment.webSocketUrl = [&kamailio](const QString&) { return kamailio.wssUrl(); };
    environment.credentialCache = std::make_shared<SipCredentialCache>(store.get(), prefs);
    environment.notice = [](const QString&) {};
    environment.observeApplicationState = false;
    environment.desktop = std::make_shared<ParkingDesktopServices>(parking, *helper);
    auto manager = std::make_shared<SipCallManagerImpl>(
        users, calls, std::make_shared<FakeContactUtils>(), std::make_shared<RecordingLogger>(),
        std::make_shared<FakeConfigsRepository>(), std::make_shared<DevicePermissionManagerImpl>(), helper, environment);

    // The softphone's state over its own call-screen controller.
    auto bloc = std::make_shared<SipBloC>(manager);
    SoftphonePanelModel softphone(bloc, manager, calls, parking);
    softphone.start();
    int slotLists = 0;
    Subscription slotsSeen = parking.parkSlots().listen([&](const QList<ParkSlot>&) { ++slotLists; });
    const auto first = [&] { return parking.currentSlots().at(0); };

    manager->registerAccount();
    ASSERT_TRUE(waitUntil([&] { return manager->connectionStatus() == SipConnectingStatus::CONNECTING; }, kSipMs));
    // The slot's first NOTIFY: free.
    ASSERT_TRUE(waitUntil([&] { return slotLists >= 2; }, kSipMs)) << park.output().toStdString();
    EXPECT_FALSE(first().busy);

    // A call to sipp, parked from the softphone.
    calls->notifyInitCall(QStringLiteral("sipp%1").arg(park.port()));
    ASSERT_TRUE(waitUntil([&] { return softphone.inActiveCall(); }, kSipMs)) << park.output().toStdString();
    EXPECT_EQ(softphone.chipAction(first()), SoftphonePanelModel::ChipAction::park);
    softphone.clickChip(first());
    EXPECT_TRUE(first().busy);
    EXPECT_TRUE(first().parkedByMe);

    // Our leg ends once sipp reports the transfer done; the slot's NOTIFY
    // then names the parked party, the slot keeping this user's mark.
    ASSERT_TRUE(waitUntil([&] { return softphone.mainCard() == SoftphonePanelModel::MainCard::dialer; }, kSipMs))
        << park.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return first().caller == QStringLiteral("Ann Lee (3055550142)"); }, kSipMs))
        << park.output().toStdString();
    EXPECT_TRUE(first().busy);
    EXPECT_TRUE(first().parkedByMe);

    // Retrieve: the slot shows free at once and "*5901" is dialled.
    ASSERT_EQ(softphone.chipAction(first()), SoftphonePanelModel::ChipAction::retrieve);
    softphone.clickChip(first());
    EXPECT_FALSE(first().busy);
    ASSERT_TRUE(waitUntil([&] { return softphone.inActiveCall(); }, kSipMs)) << park.output().toStdString();
    EXPECT_EQ(softphone.currentCall()->phoneNumber, slotCode);
    EXPECT_EQ(softphone.displayName(), QStringLiteral("Ann Lee (3055550142)"));
    EXPECT_EQ(softphone.displayNumber(), CustomLocalizationsDelegate::stringsBase->parkPosition(1));

    // The holder's last NOTIFY keeps the slot free; hanging up forgets the
    // retrieval.
    const int before = slotLists;
    ASSERT_TRUE(waitUntil([&] { return slotLists > before; }, kSipMs)) << park.output().toStdString();
    EXPECT_FALSE(first().busy);
    bloc->handUpCall();
    ASSERT_TRUE(waitUntil([&] { return softphone.mainCard() == SoftphonePanelModel::MainCard::dialer; }, kSipMs));
    EXPECT_FALSE(parking.retrievedFor(slotCode));
    EXPECT_EQ(park.waitForExit(), 0) << park.output().toStdString();

    bloc->dispose();
    manager->unregister();
    spinFor(300);
}

} // namespace
