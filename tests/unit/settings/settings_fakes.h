#pragma once

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "data/global_status/global_status.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/message_repository.h"
#include "domain/repository/quorvix_contact_repository.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/fakes/recording_logger.h"
#include "support/fakes/stub_user_repository.h"
#include "ui/settings/do_not_disturb_switch.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Fakes of the settings screens' neighbours. Each records what it is asked
// in one shared journal, so a test reads the order of the steps.
using SettingsJournal = std::shared_ptr<QStringList>;

// Keeps preferences in plain fields that a test can preset or inspect. The three
// notification-related setters write to the journal; the calling-mode setters change their field
// silently.
class SettingsConfigs : public ConfigsRepository {
public:
    explicit SettingsConfigs(SettingsJournal journal) : journal_(std::move(journal)) {}
    bool voip = true;
    bool cellular = false;
    bool noDisturb = false;
    bool realDnd = false;
    bool notificationSms = true;
    // The store refuses "no_disturb".
    bool refuseNoDisturb = false;

    bool getDISACallConfig() override { return cellular; }
    bool setDISACallConfig(bool on) override { cellular = on; return true; }
    bool getSIPCallConfig() override { return voip; }
    bool setSIPCallConfig(bool on) override { voip = on; return true; }
    // Computed on each call by the inherited callModeOf, so it follows direct changes to the two
    // fields. With both true the mode is 2, with only `voip` 1, with neither 0.
    int getCallMode() override { return callModeOf(voip, cellular); }
    void loadCallMode() override {}
    void setCallModeListener(CallModeListener) override {}
    CallModeListener callModeListener() const override { return {}; }
    bool getNoDisturb() override { return noDisturb; }
    // Returns the value now stored, not whether the write worked: an accepted false also returns
    // false. The request is journaled before the outcome is decided, so a refused one still shows
    // up.
    bool setNoDisturb(bool on) override
    {
        *journal_ << QStringLiteral("no_disturb %1").arg(on);
        // A refusal stores and returns the opposite of what was asked, whatever the field held
        // before: asking for true leaves `noDisturb` false and returns false.
        if (refuseNoDisturb) return noDisturb = !on;
        return noDisturb = on;
    }
    bool getRealDND() override { return realDnd; }
    bool setRealDND(bool on) override
    {
        *journal_ << QStringLiteral("real_dnd %1").arg(on);
        realDnd = on;
        // Here true means the write succeeded, even when `on` is false, unlike the result of
        // setNoDisturb.
        return true;
    }
    bool getNotificationSMS() override { return notificationSms; }
    bool setNotificationSMS(bool on) override
    {
        *journal_ << QStringLiteral("notification_sms %1").arg(on);
        notificationSms = on;
        return true;
    }
    bool getPlayConfirmationConfig() override { return false; }
    // Echoes its argument and stores nothing, so getPlayConfirmationConfig still reads false
    // afterwards.
    bool setPlayConfirmation(bool on) override { return on; }
    Result<bool> setCallCellularSetup() override { return Result<bool>::success(true); }
    bool initialInstallation() override { return false; }
    void setFinishInitialConfiguration() override {}
    void saveContactAction(const QString&) override {}
    void verifyAppUpdate(const QString&, std::function<void(Result<bool>)> done) override
    {
        done(Result<bool>::success(false));
    }
    bool removeDB() override { return true; }

private:
    SettingsJournal journal_;
};

// Answers number requests from the public Result fields. `hold` delays voice destinations and
// forwarding saves; the favourite and the message numbers are answered at once even while it is
// true.
class SettingsCalls : public CallRepository {
public:
    explicit SettingsCalls(SettingsJournal journal) : journal_(std::move(journal)) {}
    Result<QList<Destination>> voice = Result<QList<Destination>>::success({});
    Result<QList<Destination>> messageNumbers = Result<QList<Destination>>::success({});
    Result<std::optional<Destination>> favourite = Result<std::optional<Destination>>::success(std::nullopt);
    Result<bool> saveAnswer = Result<bool>::success(true);
    std::optional<Extension> own;
    // Stays empty until saveDestinationSettings succeeds, so a test can tell a refused save from a
    // stored one.
    std::optional<Destination> storedDefault;
    std::optional<Destination> localFavourite;

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        *journal_ << QStringLiteral("sim number");
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override
    {
        *journal_ << QStringLiteral("own extension");
        done(own);
    }
    void cleanCache() override {}
    void getVoiceDestinations(Answer<QList<Destination>> answer) override
    {
        *journal_ << QStringLiteral("voice destinations");
        // The result is copied when the question is asked, not when it is answered. A test can
        // hold a success, set `voice` to an error and ask again: release() then delivers the
        // success first and the error second.
        const auto result = voice;
        answerOrHold([answer, result] { answer(result); });
    }
    // The journal line is the uuid, a space and the status. A destination without a status leaves
    // the trailing space, as in "forwarding d-1 ", and expected lists must include it.
    void saveCallForwarding(const Destination& destination, Answer<bool> answer) override
    {
        *journal_ << QStringLiteral("forwarding ") + destination.destinationUuid + QLatin1Char(' ') +
                         destination.destinationForwardingStatus.value_or(QString());
        const auto result = forwardingAnswer;
        answerOrHold([answer, result] { answer(result); });
    }

    // While true, answers wait in `held` until release() (as the event loop
    // would deliver them later).
    bool hold = false;
    std::vector<std::function<void()>> held;
    Result<bool> forwardingAnswer = Result<bool>::success(true);
    void release()
    {
        // The list is emptied before any answer runs. An answer that asks again while `hold` is
        // true then adds to the fresh `held`, not to the vector being looped over, and waits for
        // the next release(). `hold` itself is left unchanged.
        const auto waiting = std::exchange(held, {});
        for (const auto& answer : waiting) answer();
    }
    void getFavoriteDestination(Answer<std::optional<Destination>> answer) override
    {
        *journal_ << QStringLiteral("favourite");
        answer(favourite);
    }
    // Records the number in `localFavourite` but leaves `favourite` alone, so
    // getFavoriteDestination keeps giving the answer the test set.
    bool updateFavoriteDestinationAfterUpdateOnServer(const Destination& destination) override
    {
        *journal_ << QStringLiteral("local favourite ") + destination.destinationNumber;
        localFavourite = destination;
        return true;
    }
    void getMessagesDestinationFromApi(Answer<QList<Destination>> answer) override
    {
        *journal_ << QStringLiteral("message numbers");
        answer(messageNumbers);
    }
    Result<bool> saveDestinationSettings(const Destination& destination) override
    {
        *journal_ << QStringLiteral("default number ") + destination.destinationNumber;
        // Both checks are needed: an error has no value to rely on, and a success carrying false
        // is also a refusal. In either case `storedDefault` keeps its earlier content.
        if (saveAnswer.isSuccess() && saveAnswer.value()) storedDefault = destination;
        return saveAnswer;
    }

private:
    // With `hold` false the answer runs inside the caller's own request, so its effects come
    // before the code following that request.
    void answerOrHold(std::function<void()> answer)
    {
        if (hold) held.push_back(std::move(answer));
        else answer();
    }
    SettingsJournal journal_;
};

// Serves one balance figure, and its `hold` is separate from the one in SettingsCalls: a test that
// delays both must set and release both.
class SettingsBilling : public BillingRepository {
public:
    explicit SettingsBilling(SettingsJournal journal) : journal_(std::move(journal)) {}
    double balance = 0;

    double getBalanceDue() override { return balance; }
    bool balanceDueKnown() const override { return true; }
    void getBalanceDueFromApi(std::function<void(double)> done) override
    {
        *journal_ << QStringLiteral("balance");
        // Copied so that a held answer gives the balance as it was when asked, even if the test
        // changes the field before release().
        const double amount = balance;
        if (hold) held.push_back([done, amount] { done(amount); });
        else done(amount);
    }
    // While true, answers wait in `held` until release().
    bool hold = false;
    std::vector<std::function<void()>> held;
    void release()
    {
        const auto waiting = std::exchange(held, {});
        for (const auto& answer : waiting) answer();
    }
    // This and the other empty overrides below drop their callback without calling it, so code
    // waiting on one of them gets no answer.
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

private:
    SettingsJournal journal_;
};

// Only the reload after a domain change is journaled and answered. The searches and edits drop
// their callbacks.
class SettingsContacts : public QuorvixContactRepository {
public:
    explicit SettingsContacts(SettingsJournal journal) : journal_(std::move(journal)) {}
    void getAllContactsFromAPI(const QString&, Answer<QList<QuorvixContact>>) override {}
    void searchContacts(const QString&, Answer<QList<QuorvixContact>>) override {}
    void newContact(const QuorvixContact&, Answer<QuorvixContact>) override {}
    void updateContact(const QuorvixContact&, Answer<QuorvixContact>) override {}
    // The reference points into this fake, so it is valid only while the fake lives.
    PublishSubject<QuorvixContact>& updatedContactStream() override { return updated_; }
    void reloadContactsByChangeDomain(std::function<void(bool)> done) override
    {
        *journal_ << QStringLiteral("reload contacts");
        done(true);
    }

private:
    SettingsJournal journal_;
    PublishSubject<QuorvixContact> updated_;
};

// Adds journal lines on top of the stub. For a domain change and a sign-out the line is written
// before the stub is called, so it precedes whatever the callback goes on to record.
class SettingsUsers : public StubUserRepository {
public:
    explicit SettingsUsers(SettingsJournal journal) : journal_(std::move(journal)) {}
    void changeDomain(const Domain& d, Done<bool> done) override
    {
        *journal_ << QStringLiteral("change domain ") + d.domainUuid;
        StubUserRepository::changeDomain(d, std::move(done));
    }
    void enableFCMNotification(Answer answer) override
    {
        *journal_ << QStringLiteral("push on");
        // The callback receives false here and true in disableFCMNotification, in both cases
        // before the call returns.
        answer(false);
    }
    void disableFCMNotification(Answer answer) override
    {
        *journal_ << QStringLiteral("push off");
        answer(true);
    }
    void logOut(Done<bool> done, bool normalBehavior = true) override
    {
        *journal_ << QStringLiteral("sign out");
        StubUserRepository::logOut(std::move(done), normalBehavior);
    }

private:
    SettingsJournal journal_;
};

// registerAccount passes on to the base fake after journaling. setDND does not: it records the
// value and answers true.
class SettingsSip : public FakeSipCallManager {
public:
    explicit SettingsSip(SettingsJournal journal) : journal_(std::move(journal)) {}
    void setDND(bool value, Answer<bool> answer) override
    {
        *journal_ << QStringLiteral("X-DND %1").arg(value);
        answer(true);
    }
    void registerAccount() override
    {
        *journal_ << QStringLiteral("register");
        FakeSipCallManager::registerAccount();
    }

private:
    SettingsJournal journal_;
};

// Takes no journal, so permission requests never appear in an expected list.
class SettingsPermissions : public DevicePermissionManager {
public:
    bool denied = false;
    bool requestPermission() override { return true; }
    bool isDeniedPermission() override { return denied; }
};

class SettingsMessages : public MessageRepository {
public:
    explicit SettingsMessages(SettingsJournal journal) : journal_(std::move(journal)) {}
    Result<bool> answer = Result<bool>::success(true);
    QList<std::optional<Extension>> sentExtensions;
    QList<Destination> sentOffered;

    void cleanCache() override {}
    void changeFavoriteNumber(const Destination& favourite, const QList<Destination>& destinations,
                              const QList<std::optional<Extension>>& extensions, Answer<bool> done) override
    {
        *journal_ << QStringLiteral("profile ") + favourite.destinationNumber;
        // Both lists are stored before `done` runs, so a callback can already inspect them. A
        // later call overwrites them.
        sentExtensions = extensions;
        sentOffered = destinations;
        done(answer);
    }

private:
    SettingsJournal journal_;
};

// Every neighbour of the settings controllers, sharing one journal.
struct SettingsNeighbours {
    // Must stay the first member: members are initialised in declaration order, and the fakes
    // below copy this pointer. Declared later, it would be read before it was constructed.
    SettingsJournal journal = std::make_shared<QStringList>();
    std::shared_ptr<SettingsUsers> users = std::make_shared<SettingsUsers>(journal);
    std::shared_ptr<SettingsCalls> calls = std::make_shared<SettingsCalls>(journal);
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>(FakeAccessManager::noRoles());
    std::shared_ptr<SettingsConfigs> configs = std::make_shared<SettingsConfigs>(journal);
    std::shared_ptr<SettingsBilling> billing = std::make_shared<SettingsBilling>(journal);
    std::shared_ptr<SettingsPermissions> permissions = std::make_shared<SettingsPermissions>();
    std::shared_ptr<SettingsContacts> contacts = std::make_shared<SettingsContacts>(journal);
    std::shared_ptr<SettingsMessages> messages = std::make_shared<SettingsMessages>(journal);
    std::shared_ptr<GlobalStatus> globalStatus = std::make_shared<GlobalStatus>();
    std::shared_ptr<SettingsSip> sip = std::make_shared<SettingsSip>(journal);

    // Builds a new switch on each call, over the same `configs`, `globalStatus` and `sip`. Two
    // switches therefore share their state, which lets a test change do-not-disturb through one
    // and watch a controller holding another.
    std::shared_ptr<DoNotDisturbSwitch> dndSwitch()
    {
        // The lambda captures this copy instead of `this`, so the switch keeps the SIP fake alive
        // and does not depend on the struct outliving it.
        auto sipManager = sip;
        return std::make_shared<DoNotDisturbSwitch>(configs, globalStatus,
                                                    [sipManager]() -> std::shared_ptr<SipCallManager> {
                                                        return sipManager;
                                                    });
    }
};
