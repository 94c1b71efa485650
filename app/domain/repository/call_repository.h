#pragma once

#include "domain/models/call.h"
#include "domain/models/call_report_extension_model.h"
#include "domain/models/destination.h"
#include "domain/models/document_model.h"
#include "domain/models/extension.h"
#include "domain/models/report_total_model.h"
#include "domain/models/sim_phone_number.h"
#include "domain/models/voice_mail_model.h"
#include "domain/result.h"
#include "utils/rx/behavior_subject.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QString>

#include <functional>
#include <optional>

// The call side of the data layer: call history and voicemail (paged lists
// held in memory for the process, mirrored into the cache for offline use),
// the domain's extensions and business numbers, call forwarding, blocking,
// reports, cellular-call requests, verification of the user's mobile number,
// recordings and voicemail audio, and the outgoing-call request that the
// call manager turns into a SIP call.
//
// Role gates read the current user's access flags at every call. Every
// answer handed to a callback arrives once, later on the event loop, never
// during the call; failures are ResultErrors (an unreachable service becomes
// the localized no-network text), nothing throws.
//
// Operations after the first block have a default (an error for the ones
// that answer a Result, nothing published, no extensions), so a test double
// needs to implement only what its test uses; CallRepositoryLSImpl
// implements them all.
class CallRepository {
public:
    template <class T>
    using Answer = std::function<void(Result<T>)>;
    // A list page may hold empty entries where the service sent an entry
    // that cannot be shown (no start time or no caller number).
    using CallList = QList<std::optional<Call>>;
    using VoiceMailList = QList<std::optional<VoiceMailModel>>;
    // {"result": the service accepted the number, "verification": the number
    // is verified already, so no code is needed}; empty when nothing was sent.
    using NumberVerification = QVariantMap;

    virtual ~CallRepository() = default;

    // The stored mobile number for cellular calling; none without the call role.
    virtual Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() = 0;
    // The user's own extension, or none; a found one is also stored.
    virtual void myExtension(std::function<void(const std::optional<Extension>&)> done) = 0;
    // Forgets the lists, page counters and search texts held in memory.
    virtual void cleanCache() = 0;

    // --- The call manager's side

    // The domain's extensions; never fails (the list held, possibly empty).
    virtual void getExtensions(std::function<void(const QList<Extension>&)> done);
    // With the call role, publishes the number on initCallStream(), where the
    // call manager places the call; otherwise nothing happens.
    virtual void notifyInitCall(const QString& number);
    // The numbers of the outgoing calls asked for; a new listener first
    // receives the latest one.
    virtual BehaviorSubject<QString>& initCallStream();

    // --- Call history and voicemail

    // The call list held, grown page by page (30 a page). Search text that
    // differs (ignoring case) from the last one, or `refresh`, starts again
    // at page 1; a page is loaded when the list is empty, on a new start, or
    // with `isPaginate`; otherwise the held list is answered as it is.
    // Online with the call role and a domain pages come from the service,
    // offline from the cache; without the call role the list is empty.
    virtual void getCalls(const QString& text, Answer<CallList> answer, bool isPaginate = false, bool refresh = false);
    // The same for voicemails, with the voicemail role.
    virtual void getVoiceMails(const QString& text, Answer<VoiceMailList> answer, bool isPaginate = false,
                               bool refresh = false);
    // The search texts of the last call and voicemail answers ("" at start
    // and after cleanCache()).
    virtual QString lastCallTerms() const;
    virtual QString lastVoiceMailTerms() const;

    // --- Numbers of the domain and of the user

    // The business voice numbers: offline the cached ones; online with a
    // domain the service's, cached. The first becomes the default voice
    // number when none is stored yet.
    virtual void getVoiceDestinations(Answer<QList<Destination>> answer);
    // The favourite texting number (none when there is none): held in
    // memory once known; offline or without a domain the cached one.
    virtual void getFavoriteDestination(Answer<std::optional<Destination>> answer);
    // Holds `destination` as the favourite and caches it; false when the
    // cache write fails.
    virtual bool updateFavoriteDestinationAfterUpdateOnServer(const Destination& destination);
    // The numbers assigned to the signed-in user; empty offline or without
    // a stored user.
    virtual void getMessagesDestinationFromApi(Answer<QList<Destination>> answer);
    // The stored default voice number (uuid and number only), or none.
    virtual Result<std::optional<Destination>> getDestinationSettings();
    virtual Result<bool> saveDestinationSettings(const Destination& destination);
    // Updates the number's forwarding on the service; false without the
    // call role or offline.
    virtual void saveCallForwarding(const Destination& destination, Answer<bool> answer);

    // --- Blocking and reports

    // False without the call and call-block roles.
    virtual void blockNumber(const QString& number, const QString& description, Answer<bool> answer);
    // False without the call and call-block roles, or offline.
    virtual void unblockNumber(const QString& callBlockUuid, Answer<bool> answer);
    // Offline an empty list.
    virtual void getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                        Answer<QList<CallReportExtensionModel>> answer);
    // Offline all eight totals 0.
    virtual void getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer);

    // --- Cellular calls and the user's mobile number

    // Asks the service to call the user's mobile number and connect it to
    // `number`; the error text "no_data" without a stored mobile number, a
    // default voice number or `number`.
    virtual void disaCall(const QString& number, Answer<bool> answer);
    // The service's access number for cellular calls: with `fromCache` the
    // stored one, fetched (with the call role) only when none is stored;
    // otherwise fetched with the call role. A fetched number is stored.
    virtual void getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool fromCache = true);
    // Replaces the one stored mobile number.
    virtual Result<bool> saveSimPhoneNumber(const SimPhoneNumber& number);
    // Asks the service to send a code to `number`; an empty answer without
    // the call role or offline.
    virtual void sendNumberVerification(const QString& number, Answer<NumberVerification> answer);
    // Checks the code; when the service accepts it the number is stored as
    // verified and the answer tells whether that store succeeded. False
    // without the call role or offline; a refused code is an error.
    virtual void verifyPhoneNumber(const QString& number, const QString& code, Answer<bool> answer);

    // --- Recordings and voicemail audio

    // The local file of a call's recording for the player: the one
    // downloaded before when it is still there, else downloaded now (named
    // after `document`) and remembered.
    virtual void getAudioCall(const QString& callId, const DocumentModel& document, Answer<QString> answer);
    virtual void getVoiceMailAudio(const QString& messageId, const DocumentModel& document, Answer<QString> answer);
    // Saves the audio into `folder` (a folder the user chose) under
    // `document`'s name, never replacing a file; the path written.
    virtual void getDownloadCall(const QString& callId, const DocumentModel& document, const QString& folder,
                                 Answer<QString> answer);
    virtual void getDownloadVoiceMailAudio(const QString& messageId, const DocumentModel& document,
                                           const QString& folder, Answer<QString> answer);

protected:
    // The error of an operation a test double leaves out.
    static AppError notProvided(const char* operation);

private:
    // The default initCallStream(): nothing is ever published on it.
    BehaviorSubject<QString> noOutgoingCalls_;
};
