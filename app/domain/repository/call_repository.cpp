/*
 * Supplies the fallback behaviour of the call repository, so that a subclass can override only the
 * operations it needs. Operations with a Result callback go through failLater, which delivers an
 * error naming the operation on a later turn of the event loop. Those that return a Result hand
 * the same kind of error back at once, and the rest give an empty or false value.
 */
#include "domain/repository/call_repository.h"

#include <QTimer>

#include <stdexcept>
#include <string>

namespace {

// T is deduced from the callback, so an Answer<bool> receives a Result<bool> without the caller
// naming the type.
template <class T>
void failLater(const CallRepository::Answer<T>& answer, const AppError& error)
{
    // The zero timer keeps the promise that no callback runs during the call; the calling thread
    // needs a running event loop for it to fire. Answer and error are captured by copy because the
    // references are gone by then. An empty callback is skipped, since calling it would throw.
    QTimer::singleShot(0, [answer, error] {
        if (answer) answer(Result<T>::error(error));
    });
}

} // namespace

AppError CallRepository::notProvided(const char* operation)
{
    // For "getCalls" the exception text is "call repository without getCalls". The exception is
    // only built, not thrown.
    return AppError::of(std::logic_error(std::string("call repository without ") + operation));
}

void CallRepository::getExtensions(std::function<void(const QList<Extension>&)> done)
{
    // This callback takes a plain list and has no room for an error, so it gets an empty one,
    // still deferred.
    QTimer::singleShot(0, [done] {
        if (done) done({});
    });
}

// Drops the number without touching the default stream.
void CallRepository::notifyInitCall(const QString&) {}

BehaviorSubject<QString>& CallRepository::initCallStream()
{
    // The reference points at a member, so it is valid only while this repository lives.
    return noOutgoingCalls_;
}

void CallRepository::getCalls(const QString&, Answer<CallList> answer, bool, bool)
{
    failLater(answer, notProvided("getCalls"));
}

void CallRepository::getVoiceMails(const QString&, Answer<VoiceMailList> answer, bool, bool)
{
    failLater(answer, notProvided("getVoiceMails"));
}

QString CallRepository::lastCallTerms() const
{
    // Stays empty because the default getCalls keeps no search text.
    return QString();
}

QString CallRepository::lastVoiceMailTerms() const
{
    return QString();
}

void CallRepository::getVoiceDestinations(Answer<QList<Destination>> answer)
{
    failLater(answer, notProvided("getVoiceDestinations"));
}

void CallRepository::getFavoriteDestination(Answer<std::optional<Destination>> answer)
{
    failLater(answer, notProvided("getFavoriteDestination"));
}

bool CallRepository::updateFavoriteDestinationAfterUpdateOnServer(const Destination&)
{
    // A plain bool cannot carry the error text, so this looks the same to a caller as a failed
    // cache write.
    return false;
}

void CallRepository::getMessagesDestinationFromApi(Answer<QList<Destination>> answer)
{
    failLater(answer, notProvided("getMessagesDestinationFromApi"));
}

Result<std::optional<Destination>> CallRepository::getDestinationSettings()
{
    // Returned directly rather than through failLater, as the caller reads the result of the call
    // itself.
    return Result<std::optional<Destination>>::error(notProvided("getDestinationSettings"));
}

Result<bool> CallRepository::saveDestinationSettings(const Destination&)
{
    return Result<bool>::error(notProvided("saveDestinationSettings"));
}

void CallRepository::saveCallForwarding(const Destination&, Answer<bool> answer)
{
    failLater(answer, notProvided("saveCallForwarding"));
}

void CallRepository::blockNumber(const QString&, const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("blockNumber"));
}

void CallRepository::unblockNumber(const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("unblockNumber"));
}

void CallRepository::getReportCallExtension(const QDateTime&, const QDateTime&,
                                            Answer<QList<CallReportExtensionModel>> answer)
{
    failLater(answer, notProvided("getReportCallExtension"));
}

void CallRepository::getReportTotal(const QDateTime&, const QDateTime&, Answer<ReportTotalModel> answer)
{
    failLater(answer, notProvided("getReportTotal"));
}

void CallRepository::disaCall(const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("disaCall"));
}

void CallRepository::getQuorvixCallerNumber(Answer<std::optional<QString>> answer, bool)
{
    // Fails whatever the cache flag says.
    failLater(answer, notProvided("getQuorvixCallerNumber"));
}

Result<bool> CallRepository::saveSimPhoneNumber(const SimPhoneNumber&)
{
    return Result<bool>::error(notProvided("saveSimPhoneNumber"));
}

void CallRepository::sendNumberVerification(const QString&, Answer<NumberVerification> answer)
{
    failLater(answer, notProvided("sendNumberVerification"));
}

void CallRepository::verifyPhoneNumber(const QString&, const QString&, Answer<bool> answer)
{
    failLater(answer, notProvided("verifyPhoneNumber"));
}

void CallRepository::getAudioCall(const QString&, const DocumentModel&, Answer<QString> answer)
{
    failLater(answer, notProvided("getAudioCall"));
}

void CallRepository::getVoiceMailAudio(const QString&, const DocumentModel&, Answer<QString> answer)
{
    failLater(answer, notProvided("getVoiceMailAudio"));
}

void CallRepository::getDownloadCall(const QString&, const DocumentModel&, const QString&, Answer<QString> answer)
{
    failLater(answer, notProvided("getDownloadCall"));
}

void CallRepository::getDownloadVoiceMailAudio(const QString&, const DocumentModel&, const QString&,
                                               Answer<QString> answer)
{
    // The folder is ignored and nothing is written.
    failLater(answer, notProvided("getDownloadVoiceMailAudio"));
}
