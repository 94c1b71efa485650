#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/call.h"
#include "domain/models/destination.h"
#include "domain/models/extension.h"
#include "domain/models/sim_phone_number.h"
#include "domain/models/voice_mail_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The call side's offline copy in the cache database and its small local
// records: the last call-history and voicemail lists, the domain's
// extensions, business numbers and favourite texting number, the default
// voice number, the user's own mobile number, a use counter per contact, the
// local files of downloaded audio, and two preferences.
//
// Operations throw DatabaseException (or TypeError for a cached row that no
// longer reads); each write of several rows runs in one transaction, so a
// failed write leaves the table as it was.
//
// Every operation but registerContactAction has a default that throws, so a
// test double needs to implement only what its test uses; CallDaoImpl
// implements them all.
class CallDao {
public:
    using CallPage = QList<Call>;
    using OnFailure = std::function<void(const AppError&)>;

    // Type texts of destinationTable rows.
    static constexpr const char* kBusinessVoiceType = "1";
    static constexpr const char* kFavoriteTextingType = "3";

    virtual ~CallDao() = default;

    // Page `page` (from 1) of `pageSize` cached calls, newest first, of those
    // matching `text` ("" for all). Answers during the call when the decoded
    // rows are at hand or few; a long list is decoded off the event loop and
    // answered later on it.
    virtual void getCalls(int page, int pageSize, const QString& text, std::function<void(CallPage)> answer,
                          OnFailure failed);
    // Replaces the cached calls with the entries of `calls` that are not empty.
    virtual bool insertCalls(const QList<std::optional<Call>>& calls);
    // Page `page` of cached voicemails, newest first, matching `text`.
    virtual QList<VoiceMailModel> getVoiceMails(int page, int pageSize, const QString& text);
    virtual bool insertVoiceMails(const QList<std::optional<VoiceMailModel>>& voiceMails);

    // The cached extensions, in the order written.
    virtual QList<Extension> getExtensions();
    virtual bool insertExtensions(const QList<Extension>& extensions);

    // The cached destinations of `type` that are (or are not) the favourite.
    virtual QList<Destination> getDestination(const QString& type, bool favorite = false);
    // Replaces the non-favourite destinations of `type`.
    virtual bool insertDestinations(const QList<Destination>& destinations, const QString& type);
    // Replaces the favourite destination of `type`.
    virtual bool insertFavoriteDestination(const Destination& destination, const QString& type);

    // The default voice number (uuid and number only), or none.
    virtual std::optional<Destination> getVoiceDestinationSettings();
    virtual bool saveVoiceDestinationSettings(const Destination& destination);

    // The one stored mobile number, or none.
    virtual std::optional<SimPhoneNumber> getSimPhoneNumber();
    // Replaces the stored mobile number (one transaction: an interruption
    // keeps the old one).
    virtual bool saveSimPhoneNumber(const SimPhoneNumber& number);

    // Counts one use of a contact (identifier or number) with the time of
    // the use; true. Throws DatabaseException.
    virtual bool registerContactAction(const QString& contactIdOrNumber) = 0;

    // The local file recorded for a recording or voicemail id, or none.
    virtual std::optional<QString> getFileUri(const QString& fileId);
    // Records the local file of `fileId`, replacing an earlier record.
    virtual bool saveFileUri(const QString& fileId, const QString& fileUri);

    // Preference "quorvix_caller_number": the access number for cellular calls.
    virtual std::optional<QString> getQuorvixCallerNumber();
    virtual bool saveQuorvixCallerNumber(const QString& number);
    // Preference "extensionDetails": the user's own extension.
    virtual bool saveMyExtension(const Extension& extension);

protected:
    // Thrown by the defaults.
    [[noreturn]] static void notProvided(const char* operation);
};
