#pragma once

// Fakes of everything the user and configuration repositories talk to. Each
// writes what it is asked into one shared journal, so a test can check the
// order of the steps across stores and neighbours.

#include "access/access_manager_impl.h"
#include "data/api/user_api.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/network_status_handler.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/fax_repository.h"
#include "domain/repository/message_repository.h"
#include "fcm/fcm_manager.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

using Journal = std::shared_ptr<QStringList>;

// Preferences that journal "pref.set KEY" and "pref.remove KEY". Removing a
// key of `refusedRemovals`, or setting one of `refusedWrites`, throws, as a
// store that cannot be written does.
class JournalPreferences : public FakePreferences {
public:
    QStringList refusedRemovals;
    QStringList refusedWrites;

    explicit JournalPreferences(Journal journal) : journal_(std::move(journal)) {}
    void setValue(const QString& key, const QVariant& v) override
    {
        if (refusedWrites.contains(key)) throw std::runtime_error("the preference store cannot be written");
        FakePreferences::setValue(key, v);
        *journal_ << QStringLiteral("pref.set ") + key;
    }
    void remove(const QString& key) override
    {
        if (refusedRemovals.contains(key)) throw std::runtime_error("the preference store cannot be written");
        const bool had = values.contains(key);
        FakePreferences::remove(key);
        if (had) *journal_ << QStringLiteral("pref.remove ") + key;
    }

private:
    Journal journal_;
};

// A secure store backend that journals "secure.write KEY" and "secure.remove KEY".
class JournalSecureBackend : public InMemorySecureStoreBackend {
public:
    explicit JournalSecureBackend(Journal journal) : journal_(std::move(journal)) {}
    Outcome write(const QString& key, const QString& value) override
    {
        *journal_ << QStringLiteral("secure.write ") + key;
        return InMemorySecureStoreBackend::write(key, value);
    }
    Outcome remove(const QString& key) override
    {
        const bool had = items.contains(key);
        const Outcome outcome = InMemorySecureStoreBackend::remove(key);
        if (had) *journal_ << QStringLiteral("secure.remove ") + key;
        return outcome;
    }

private:
    Journal journal_;
};

// The users REST client with scripted answers. An answer left empty fails
// the call with `failure`.
class ScriptedUserApi : public UserAPI {
public:
    explicit ScriptedUserApi(Journal journal) : journal_(std::move(journal)) {}

    std::optional<LoginModel> loginAnswer;
    std::optional<LoginModel> twoFactorAnswer;
    std::optional<LoginModel> changeDomainAnswer;
    // Runs while a domain's answer is on its way (another change landing first).
    std::function<void()> whileChangeDomainAnswers;
    std::optional<User> fullUser;
    bool trustedDeviceOk = true;
    bool refreshOk = true;
    bool passwordAccepted = true;
    AppError failure = AppError(QStringLiteral("refused"));

    // What the last second-factor check sent.
    QString sentCookie, sentBearer, sentDeviceId;
    QString lastDomain;

    void authentication(const QString& username, const QString&, const QString& deviceId, const QString&,
                        Answer<LoginModel> answer, OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.login ") + username;
        sentDeviceId = deviceId;
        loginAnswer ? answer(*loginAnswer) : failed(failure);
    }
    void twoFactorCheckCode(const QString& code, const QString& cookie, const QString& signInToken,
                            const QString& deviceId, const QString&, Answer<LoginModel> answer,
                            OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.2fa ") + code;
        sentCookie = cookie;
        sentBearer = signInToken;
        sentDeviceId = deviceId;
        twoFactorAnswer ? answer(*twoFactorAnswer) : failed(failure);
    }
    void addTwoFactorTrustedDevice(const QString&, const QString&, Answer<bool> answer, OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.trustDevice");
        trustedDeviceOk ? answer(true) : failed(failure);
    }
    void basicRefreshToken(const QString&, const QString&, Answer<bool> answer, OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.refresh");
        refreshOk ? answer(true) : failed(failure);
    }
    void getUser(Answer<User> answer, OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.me");
        fullUser ? answer(*fullUser) : failed(failure);
    }
    void changeDomain(const QString& domainUuid, Answer<LoginModel> answer, OnFailure failed) override
    {
        *journal_ << QStringLiteral("api.changeDomain ") + domainUuid;
        lastDomain = domainUuid;
        if (whileChangeDomainAnswers) whileChangeDomainAnswers();
        changeDomainAnswer ? answer(*changeDomainAnswer) : failed(failure);
    }
    void biometricRegister(const QString&, Answer<bool> answer, OnFailure) override { answer(true); }
    void passwordCheck(const QString&, Answer<bool> answer, OnFailure failed) override
    {
        passwordAccepted ? answer(true) : failed(failure);
    }
    void resetPasswordRequest(const QString&, Answer<bool> answer, OnFailure) override { answer(true); }
    void unRegisterFCMToken(const QString& token, Answer<bool> answer, OnFailure) override
    {
        *journal_ << QStringLiteral("api.devtoken ") + token;
        answer(true);
    }

private:
    Journal journal_;
};

// The call manager's registration steps, journaled (the rest answers like
// FakeSipCallManager).
class JournalSipCallManager : public FakeSipCallManager {
public:
    explicit JournalSipCallManager(Journal journal) : journal_(std::move(journal)) {}
    bool failUnregister = false;
    void registerAccount() override
    {
        FakeSipCallManager::registerAccount();
        *journal_ << QStringLiteral("sip.register");
    }
    void unregister() override
    {
        FakeSipCallManager::unregister();
        *journal_ << QStringLiteral("sip.unregister");
        if (failUnregister) throw std::runtime_error("transport gone");
    }

private:
    Journal journal_;
};

class JournalFcmManager : public FCMManager {
public:
    explicit JournalFcmManager(Journal journal) : journal_(std::move(journal)) {}
    void unRegisterToken(std::optional<QString> token, std::function<void(bool)> done) override
    {
        *journal_ << QStringLiteral("push.unregister ") + token.value_or(QStringLiteral("<none>"));
        if (done) done(token.has_value());
    }
    bool shouldHandleNotification(const PushMessage&) override { return true; }
    PublishSubject<std::optional<PushMessage>>& notificationOnMessageOpenedAppStream() override { return opened_; }
    BehaviorSubject<PushMessage>& notificationOnInitialMessageOpenedAppStream() override { return initial_; }

private:
    Journal journal_;
    PublishSubject<std::optional<PushMessage>> opened_;
    BehaviorSubject<PushMessage> initial_;
};

class JournalRealTime : public MercureRTManager {
public:
    explicit JournalRealTime(Journal journal) : journal_(std::move(journal)) {}
    void subscribeTopics(std::function<void(bool)> done) override
    {
        *journal_ << QStringLiteral("rt.subscribe");
        if (done) done(true);
    }
    void changeDomain(std::function<void()> done) override
    {
        *journal_ << QStringLiteral("rt.changeDomain");
        if (done) done();
    }
    BehaviorSubject<RealTimeEvent>& eventGlobalStream() override { return events_; }
    ListenerId subscribeConversation(EventCallback) override { return 1; }
    void unsubscribeConversation(ListenerId) override {}
    ListenerId subscribeMessage(EventCallback) override { return 1; }
    void unsubscribeMessage(ListenerId) override {}
    void stop() override { *journal_ << QStringLiteral("rt.stop"); }

private:
    Journal journal_;
    BehaviorSubject<RealTimeEvent> events_;
};

class JournalNetworkStatus : public NetworkStatusHandler {
public:
    explicit JournalNetworkStatus(Journal journal) : journal_(std::move(journal)) {}
    NetworkStatus status = NetworkStatus::wifi;
    void initConnectivity(std::function<void()> done) override
    {
        *journal_ << QStringLiteral("net.check");
        stream_.add(status);
        if (done) done();
    }
    BehaviorSubject<NetworkStatus>& networkStatusStream() override { return stream_; }
    NetworkStatus currentStatus() const override { return status; }

private:
    Journal journal_;
    BehaviorSubject<NetworkStatus> stream_;
};

class JournalCallRepository : public CallRepository {
public:
    explicit JournalCallRepository(Journal journal) : journal_(std::move(journal)) {}
    std::optional<SimPhoneNumber> sim;
    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(sim);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override
    {
        *journal_ << QStringLiteral("calls.myExtension");
        done(std::nullopt);
    }
    void cleanCache() override { *journal_ << QStringLiteral("calls.cleanCache"); }
    Result<bool> saveSimPhoneNumber(const SimPhoneNumber& number) override
    {
        sim = number;
        return Result<bool>::success(true);
    }
    void sendNumberVerification(const QString&, std::function<void(Result<CallRepository::NumberVerification>)> done) override
    {
        done(Result<CallRepository::NumberVerification>::success({}));
    }
    void verifyPhoneNumber(const QString&, const QString&, std::function<void(Result<bool>)> done) override
    {
        done(Result<bool>::success(false));
    }
    // The call manager's side: not used by the user repository.
    void getExtensions(std::function<void(const QList<Extension>&)> done) override { done({}); }
    void notifyInitCall(const QString&) override {}
    BehaviorSubject<QString>& initCallStream() override { return numbers_; }

private:
    Journal journal_;
    BehaviorSubject<QString> numbers_;
};

class JournalMessageRepository : public MessageRepository {
public:
    explicit JournalMessageRepository(Journal journal) : journal_(std::move(journal)) {}
    void cleanCache() override { *journal_ << QStringLiteral("messages.cleanCache"); }
    void forgetDrafts() override { *journal_ << QStringLiteral("messages.forgetDrafts"); }

private:
    Journal journal_;
};

// The fax side: only its cleanCache() is journaled; everything else fails.
class JournalFaxRepository : public FaxRepository {
public:
    explicit JournalFaxRepository(Journal journal) : journal_(std::move(journal)) {}
    void getFaxes(bool, int, int, const QString&, Answer<QList<FaxModel>> done) override { done(refused<QList<FaxModel>>()); }
    void getFaxConfigurations(int, int, Answer<QList<FaxConfiguration>> done) override
    {
        done(refused<QList<FaxConfiguration>>());
    }
    void getFaxDocument(const QString&, const DocumentModel&, Answer<QString> done) override { done(refused<QString>()); }
    void sendNewFax(const NewFaxModel&, Answer<bool> done) override { done(refused<bool>()); }
    void resendFax(const QString&, const QString&, Answer<bool> done) override { done(refused<bool>()); }
    void updateFaxConfiguration(const FaxConfiguration&, Answer<bool> done) override { done(refused<bool>()); }
    bool cleanCache() override
    {
        *journal_ << QStringLiteral("fax.cleanCache");
        return true;
    }

private:
    template <class T>
    static Result<T> refused() { return Result<T>::error(QStringLiteral("not in this test")); }
    Journal journal_;
};

// The billing side: only its cleanCache() is journaled; everything else fails.
class JournalBillingRepository : public BillingRepository {
public:
    explicit JournalBillingRepository(Journal journal) : journal_(std::move(journal)) {}
    void getInvoices(bool, bool, Answer<InvoiceList> done) override { done(refused<InvoiceList>()); }
    void getPaymentsMade(bool, bool, Answer<PaymentList> done) override { done(refused<PaymentList>()); }
    double getBalanceDue() override { return 0; }
    bool balanceDueKnown() const override { return true; }
    void getBalanceDueFromApi(std::function<void(double)> done) override { done(0); }
    void getPaymentsMethod(Answer<QList<PaymentMethodModel>> done) override { done(refused<QList<PaymentMethodModel>>()); }
    QList<PaymentMethodModel> paymentMethods() const override { return {}; }
    void stopRecurrent(const QString&, Answer<bool> done) override { done(refused<bool>()); }
    void doRecurrent(const QString&, Answer<bool> done) override { done(refused<bool>()); }
    void disablePaymentMethod(const QString&, Answer<bool> done) override { done(refused<bool>()); }
    void getInvoiceDocument(const QString&, const DocumentModel&, Answer<QString> done) override { done(refused<QString>()); }
    void getPaymentDocument(const QString&, const DocumentModel&, Answer<QString> done) override { done(refused<QString>()); }
    void makePayment(const InvoicePaymentModel&, Answer<bool> done) override { done(refused<bool>()); }
    void registerNewCreditCard(const InvoicePaymentModel&, Answer<bool> done) override { done(refused<bool>()); }
    void cleanCache() override { *journal_ << QStringLiteral("billing.cleanCache"); }

private:
    template <class T>
    static Result<T> refused() { return Result<T>::error(QStringLiteral("not in this test")); }
    Journal journal_;
};

// The real access flags, journaling each computation.
class JournalAccessManager : public AccessManagerImpl {
public:
    JournalAccessManager(Journal journal, UserRepositoryLookup users)
        : AccessManagerImpl(std::move(users)), journal_(std::move(journal))
    {
    }
    void determinateAppAccess() override
    {
        *journal_ << QStringLiteral("access.compute");
        AccessManagerImpl::determinateAppAccess();
    }

private:
    Journal journal_;
};
