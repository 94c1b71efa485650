/*
 * Stands in for the services behind the home controller, so a test can script what they answer and
 * read back what the controller asked for or showed. The test writes plain fields on a fake, the
 * controller calls the fake through its interface, and the call either answers from those fields
 * at once or records itself for later assertions. HomeServices owns one shared instance of every
 * fake and passes those same instances to each controller it builds. Fields are read at the moment
 * of the call, so an answer has to be set before the event that asks for it.
 */
#pragma once

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "data/global_status/global_status.h"
#include "data/network/network_quality_monitor.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/message_repository.h"
#include "support/fakes/call_manager_fakes.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_fcm_manager.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "support/fakes/fake_network_status_handler.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/fakes/stub_user_repository.h"
#include "ui/home/home_bloc.h"
#include "utils/rx/publish_subject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The unread count and the conversation list held, set by the test; the
// count's answers may be held back to interleave two events.
class FakeMessageRepository : public MessageRepository {
public:
    int unread = 0;
    Threads held;
    // Returned for every real-time event whatever it contains; the fake does not merge it into
    // `held`, so a test that needs both to agree sets both.
    Threads changedByEvent;
    QList<QJsonObject> events;
    int countReads = 0;
    bool holdCount = false;
    // Callbacks still waiting for a count, oldest first.
    QList<std::function<void(int)>> heldCounts;

    void cleanCache() override {}
    Threads getConversationEntriesFromCache() const override { return held; }
    void getCountUnreadThread(std::function<void(int)> done) override
    {
        // Counted when the read is asked, so a held read already shows here before it is answered.
        ++countReads;
        // The flag matters only at the moment of asking: clearing it later leaves the callbacks
        // already held waiting for answerHeldCount().
        if (holdCount) heldCounts << done;
        else done(unread);
    }
    Threads setNewMessageEventFromRealTime(const QJsonObject& event) override
    {
        events << event;
        return changedByEvent;
    }
    // Taking a callback out shifts the later ones down: with two held, answering index 1 then 0
    // delivers them in reverse, while answering 0 twice keeps their order. The index must be in
    // range. The entry is removed before it runs, so a callback that asks for another count can
    // append to the list.
    void answerHeldCount(int index, int count) { heldCounts.takeAt(index)(count); }
    // What the test says happened to a conversation.
    PublishSubject<ConversationChange> changes;
    Subscription listenConversationChanges(std::function<void(const ConversationChange&)> listener) override
    {
        return changes.listen(std::move(listener));
    }
};

// The balance due in memory and on the service.
class FakeBillingRepository : public BillingRepository {
public:
    double balance = 0;
    // Kept apart from `balance`: reading from the service does not update the value in memory, so
    // a test can make the two differ.
    double serviceBalance = 0;
    int serviceReads = 0;

    double getBalanceDue() override { return balance; }
    // A balance of 0 therefore counts as a known zero, not as one still to be loaded.
    bool balanceDueKnown() const override { return true; }
    void getBalanceDueFromApi(std::function<void(double)> done) override
    {
        ++serviceReads;
        done(serviceBalance);
    }
    // From here on the calls that take an Answer drop it without calling it, so code that waits
    // for one of them gets neither success nor error.
    void getInvoices(bool, bool, Answer<InvoiceList>) override {}
    void getPaymentsMade(bool, bool, Answer<PaymentList>) override {}
    void getPaymentsMethod(Answer<QList<PaymentMethodModel>>) override {}
    QList<PaymentMethodModel> paymentMethods() const override { return {}; }
    void stopRecurrent(const QString&, Answer<bool>) override {}
    void doRecurrent(const QString&, Answer<bool>) override {}
    void disablePaymentMethod(const QString&, Answer<bool>) override {}
    void getInvoiceDocument(const QString&, const DocumentModel&, Answer<QString>) override {}
    void getPaymentDocument(const QString&, const DocumentModel&, Answer<QString>) override {}
    void makePayment(const InvoicePaymentModel&, Answer<bool>) override {}
    void registerNewCreditCard(const InvoicePaymentModel&, Answer<bool>) override {}
    void cleanCache() override {}
};

// Quality samples pushed by hand; start() measures nothing, so the stream moves only when the test
// adds to it.
class FakeQualityMonitor : public NetworkQualityMonitor {
public:
    void start() override {}
    BehaviorSubject<NetworkQualityInfo>& qualityStream() override { return stream; }
    NetworkQualityInfo currentQuality() const override { return stream.hasValue() ? stream.value() : NetworkQualityInfo{}; }
    // A sample as the monitor gives it: a measured latency, or none when no
    // probe answered (`answered` false).
    void publish(NetworkQuality quality, bool answered = true)
    {
        NetworkQualityInfo sample;
        sample.quality = quality;
        sample.type = NetworkStatus::wifi;
        // Critical gives 900 and every other answered quality 40; `none`, or `answered` false,
        // leaves the latency as a default sample has it. So publish(critical) carries 900, while
        // publish(critical, false) is critical without a measurement.
        if (answered && quality != NetworkQuality::none) sample.latency = quality == NetworkQuality::critical ? 900 : 40;
        stream.add(sample);
    }
    // Seeded with a default sample, so there is a current value before the first publish().
    BehaviorSubject<NetworkQualityInfo> stream{NetworkQualityInfo{}};
};

class FakePermissions : public DevicePermissionManager {
public:
    // Independent of requestPermission(), which returns true even while this is set.
    bool denied = false;
    bool requestPermission() override { return true; }
    bool isDeniedPermission() override { return denied; }
};

// The update check's answer, set by the test.
class UpdateConfigsRepository : public FakeConfigsRepository {
public:
    // Three cases: success(false) by default, success(true) for a required update, and an empty
    // optional for a check that never answers.
    std::optional<Result<bool>> updateAnswer = Result<bool>::success(false);
    QStringList versionsAsked;
    void verifyAppUpdate(const QString& version, std::function<void(Result<bool>)> done) override
    {
        // Recorded before the answer is considered, so a check left unanswered still shows up
        // here.
        versionsAsked << version;
        if (updateAnswer) done(*updateAnswer);
    }
};

// What the controller showed: toasts and message notifications.
struct ShownToast {
    QString text;
    AppToast::Options options;
};
// Filled by position in environment(), with body before title; key, body and title are all
// strings, so reordering these fields would mix them up without a compile error.
struct ShownMessage {
    QVariant payload;
    QString key;
    QString body;
    QString title;
};

// Every collaborator of the home shell's controller, as fakes, and the
// controller built over them with a clock the test moves.
struct HomeServices {
    std::shared_ptr<FakeMercureRTManager> mercure = std::make_shared<FakeMercureRTManager>();
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    // Every role starts off and only `announces` is on, so a test switches on the access it needs.
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .texting = false, .fax = false, .callBlock = false, .voicemail = false, .announces = true});
    std::shared_ptr<FakeContactUtils> contacts = std::make_shared<FakeContactUtils>();
    std::shared_ptr<StubUserRepository> users = std::make_shared<StubUserRepository>();
    std::shared_ptr<FakeMessageRepository> messages = std::make_shared<FakeMessageRepository>();
    std::shared_ptr<FakeFCMManager> fcm = std::make_shared<FakeFCMManager>();
    std::shared_ptr<UpdateConfigsRepository> configs = std::make_shared<UpdateConfigsRepository>();
    std::shared_ptr<FakeSipCallManager> callManager = std::make_shared<FakeSipCallManager>();
    std::shared_ptr<FakeNetworkStatusHandler> network = std::make_shared<FakeNetworkStatusHandler>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeBillingRepository> billing = std::make_shared<FakeBillingRepository>();
    std::shared_ptr<GlobalStatus> globalStatus = std::make_shared<GlobalStatus>();
    std::shared_ptr<FakeQualityMonitor> quality = std::make_shared<FakeQualityMonitor>();

    QDateTime clock = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    QString version = QStringLiteral("2.4.1");
    QList<ShownToast> toasts;
    QList<ShownMessage> notices;

    HomeBloC::Environment environment()
    {
        HomeBloC::Environment env;
        // These functions capture `this` and read the members when called, so moving `clock` or
        // changing `version` takes effect on a controller already built. In return this object
        // must outlive the controller and stay at its address; a copy would leave the functions
        // pointing at the original.
        env.now = [this] { return clock; };
        env.toast = [this](const QString& text, const AppToast::Options& options) { toasts << ShownToast{text, options}; };
        env.showMessage = [this](const QVariant& payload, const QString& key, const QString& body,
                                 const QString& title) { notices << ShownMessage{payload, key, body, title}; };
        env.appVersion = [this] { return version; };
        return env;
    }

    // Each call builds a new controller over the same fakes, so two controllers from one
    // HomeServices share its counters, toasts and notices.
    std::shared_ptr<HomeBloC> makeBloc()
    {
        return std::make_shared<HomeBloC>(mercure, calls, logger, access, contacts, users, messages, fcm, configs,
                                          callManager, network, permissions, billing, globalStatus, quality,
                                          environment());
    }

    // In the order shown, repeats included, for tests that do not look at the options.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const ShownToast& t : toasts) texts << t.text;
        return texts;
    }
};
