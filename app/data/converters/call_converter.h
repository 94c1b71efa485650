#pragma once

#include "domain/models/block_number.h"
#include "domain/models/call.h"
#include "domain/models/call_report_extension_model.h"
#include "domain/models/destination.h"
#include "domain/models/domain.h"
#include "domain/models/extension.h"
#include "domain/models/report_total_model.h"

#include <QJsonObject>

class JsonTextWriter;
class LocalClock;

// JSON forms of the call side: the service's forms that the REST clients
// read and write, and the cache forms kept as JSON text in the cache
// database. Reads raise TypeError when a required member is missing or a
// member has the wrong type, and for a date-time text of a call that does
// not parse; absent optional members never fail.
class CallConverter {
public:
    // A call of the service or of the cache (one reader for both). Its dates
    // show the system zone's local time (LocalClock::toLocal); a date
    // written without a zone is a local time as it stands. A list is read
    // with one clock.
    static Call callFromJson(const QJsonObject& json);
    static Call callFromJson(const QJsonObject& json, const LocalClock& clock);
    // The cache form. Its extension's destination keeps the domain as an
    // object, the form callFromJson reads. Dates that show the local time
    // (LocalClock::showsLocalTime) are written as local times, without a
    // zone; others with theirs.
    static QJsonObject callToJson(const Call& call);
    static QJsonObject callToJson(const Call& call, const LocalClock& clock);
    // The text of callToJson's object as JsonFields::toText writes it,
    // written directly (the cache write of a long list).
    static QString callToJsonText(const Call& call);
    static QString callToJsonText(const Call& call, const LocalClock& clock);
    // The same text in UTF-8 (the cache database's encoding).
    static QByteArray callToJsonUtf8(const Call& call, const LocalClock& clock);

    // A call-block rule of the service or of the cache. "callBlockEnabled"
    // is true for the text "1" (the service's form) and for true (the cache
    // form); "dateAdded" keeps the zone it was written with and is absent
    // when it does not parse.
    static BlockNumber blockNumberFromJson(const QJsonObject& json);
    static QJsonObject blockNumberToJson(const BlockNumber& block);

    // The extension embedded in a call; its description is "ext".
    static Extension extensionFromJson(const QJsonObject& json);
    static QJsonObject extensionToJson(const Extension& extension);

    // An extension of the extension list ("/short" form and cache rows): the
    // description is the caller-id name, or the number when there is none.
    static Extension extensionInfoFromJson(const QJsonObject& json);
    static QJsonObject extensionInfoToJson(const Extension& extension);

    // A destination in the service's full form. "domain" is read as an
    // object or as a text holding one.
    static Destination destinationFromJson(const QJsonObject& json);
    // The full write form (a destination update): "domain" is the domain's
    // embedded form as JSON text, or null.
    static QJsonObject destinationToJson(const Destination& destination);
    // The short form: uuid, number and description.
    static Destination destinationShortFromJson(const QJsonObject& json);
    static QJsonObject destinationShortToJsonLocalStorage(const Destination& destination);

    static CallReportExtensionModel reportExtensionFromJson(const QJsonObject& json);
    static ReportTotalModel reportTotalFromJson(const QJsonObject& json);

private:
    static void writeCall(JsonTextWriter& w, const Call& call, const LocalClock& clock);
    enum class DomainForm { Text, Object };
    static QJsonObject destinationToJson(const Destination& destination, DomainForm domainForm);
    // The domain embedded in a destination; "msgSize" 256 when absent.
    static Domain domainFromJson(const QJsonObject& json);
    static QJsonObject domainToJson(const Domain& domain);
};
