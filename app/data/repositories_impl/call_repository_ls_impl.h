#pragma once

#include "data/repositories_impl/base_repository.h"
#include "data/repositories_impl/paged_cache_list.h"
#include "domain/repository/call_repository.h"

#include <functional>
#include <memory>
#include <vector>

class AccessManager;
class CallApi;
class CallDao;
class Logger;
class NetworkStatusHandler;
class UserDao;
class VoiceMailApi;

// Keeps the call and voicemail lists, the extensions and the favourite
// texting number in memory for the process's lifetime (until cleanCache())
// and mirrors them into the cache for offline use. Online means the network
// status handler's status is not none; the call list and the report totals
// refresh that status first.
//
// Users without the call role get an empty call list (and without the
// voicemail role an empty voicemail list), never the cached rows of whoever
// used the computer before.
class CallRepositoryLSImpl : public CallRepository, public BaseRepository {
public:
    static constexpr int kPageSize = 30;
    using AccessLookup = std::function<std::shared_ptr<AccessManager>()>;

    // `access` null: the registry's AccessManager, looked up at every test
    // of a role.
    CallRepositoryLSImpl(std::shared_ptr<CallApi> callApi, std::shared_ptr<Logger> logger,
                         std::shared_ptr<UserDao> userDao, std::shared_ptr<CallDao> callDao,
                         std::shared_ptr<VoiceMailApi> voiceMailApi, std::shared_ptr<NetworkStatusHandler> network,
                         AccessLookup access = {});

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override;
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override;
    void cleanCache() override;
    void getExtensions(std::function<void(const QList<Extension>&)> done) override;
    void notifyInitCall(const QString& number) override;
    BehaviorSubject<QString>& initCallStream() override { return initCall_; }

    void getCalls(const QString& text, Answer<CallList> answer, bool isPaginate = false, bool refresh = false) override;
    void getVoiceMails(const QString& text, Answer<VoiceMailList> answer, bool isPaginate = false,
                       bool refresh = false) override;
    QString lastCallTerms() const override { return calls_.lastText; }
    QString lastVoiceMailTerms() const override { return voiceMails_.lastText; }

    void getVoiceDestinations(Answer<QList<Destination>> answer) override;
    void getFavoriteDestination(Answer<std::optional<Destination>> answer) override;
    bool updateFavoriteDestinationAfterUpdateOnServer(const Destination& destination) override;
    void getMessagesDestinationFromApi(Answer<QList<Destination>> answer) override;
    Result<std::optional<Destination>> getDestinationSettings() override;
    Result<bool> saveDestinationSettings(const Destination& destination) override;
    void saveCallForwarding(const Destination& destination, Answer<bool> answer) override;

    void blockNumber(const QString& number, const QString& description, Answer<bool> answer) override;
    void unblockNumber(const QString& callBlockUuid, Answer<bool> answer) override;
    void getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                Answer<QList<CallReportExtensionModel>> answer) override;
    void getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer) override;

    void disaCall(const QString& number, Answer<bool> answer) override;
    void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool fromCache = true) override;
    Result<bool> saveSimPhoneNumber(const SimPhoneNumber& number) override;
    void sendNumberVerification(const QString& number, Answer<NumberVerification> answer) override;
    void verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer) override;

    void getAudioCall(const QString& callId, const DocumentModel& document, Answer<QString> answer) override;
    void getVoiceMailAudio(const QString& messageId, const DocumentModel& document, Answer<QString> answer) override;
    void getDownloadCall(const QString& callId, const DocumentModel& document, const QString& folder,
                         Answer<QString> answer) override;
    void getDownloadVoiceMailAudio(const QString& messageId, const DocumentModel& document, const QString& folder,
                                   Answer<QString> answer) override;

    // The next page each list loads.
    int callPage() const { return calls_.page; }
    int voiceMailPage() const { return voiceMails_.page; }

protected:
    std::shared_ptr<Logger> errorLogger() const override { return logger_; }

private:
    void loadCallPage(const QString& text, Answer<CallList> answer);
    void loadExtensions(std::function<void(const QList<Extension>&)> done);
    void loadVoiceMailPage(const QString& text, Answer<VoiceMailList> answer);
    bool hasCallAccess() const;
    bool hasVoicemailAccess() const;
    bool hasCallBlockAccess() const;
    bool online() const;
    // The current domain; absent when none is stored (or it is empty).
    std::optional<QString> currentDomain() const;
    // Downloads for the player: the file recorded for `id` while it is still
    // there, else fetched with `download` and recorded.
    using Download = std::function<void(std::function<void(QString)>, std::function<void(const AppError&)>)>;
    void playerAudio(const QString& id, const Download& download, Answer<QString> answer);
    // Runs `f` on the event loop after the current call has returned, unless
    // the repository is gone by then.
    void later(std::function<void()> f) const;
    // The standard failure, answered later.
    template <class T>
    void failLater(const Answer<T>& answer, const AppError& error) const;
    // A failure callback for the REST clients: the standard failure.
    template <class T>
    std::function<void(const AppError&)> failWith(const Answer<T>& answer) const;

    std::shared_ptr<CallApi> callApi_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<CallDao> callDao_;
    std::shared_ptr<VoiceMailApi> voiceMailApi_;
    std::shared_ptr<NetworkStatusHandler> network_;
    AccessLookup access_;

    PagedCacheList<Call> calls_;
    PagedCacheList<VoiceMailModel> voiceMails_;
    QList<Extension> extensions_;
    quint64 extensionsGeneration_ = 0;  // counts cleanCache(): older answers are not kept
    // The callers waiting for the extensions request in flight: callers that
    // ask while it is out share its answer instead of sending their own.
    struct ExtensionsRequest {
        quint64 generation = 0;
        std::vector<std::function<void(const QList<Extension>&)>> waiting;
    };
    std::shared_ptr<ExtensionsRequest> extensionsRequest_;
    std::optional<Destination> favorite_;
    BehaviorSubject<QString> initCall_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
