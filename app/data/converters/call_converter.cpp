#include "data/converters/call_converter.h"

#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "data/converters/json_text_writer.h"
#include "data/converters/quorvix_contact_converter.h"
#include "utils/local_clock.h"

using J = JsonFields;
using V = JsonTextValues;

namespace {

bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// The member's text form read as an integer; `fallback` when absent, null
// or not an integer.
int integerOr(const QJsonObject& o, const QString& key, int fallback)
{
    const QJsonValue v = o.value(key);
    if (absent(v)) return fallback;
    return V::intOf(v).value_or(fallback);
}

// The cache form of a call's date: the local time without a zone, as a local
// date-time has always been written; other values with their zone.
QString cacheDateText(const QDateTime& date, const LocalClock& clock)
{
    return clock.showsLocalTime(date) ? V::wallClockIsoText(date) : V::isoText(date);
}

QJsonValue cacheDate(const std::optional<QDateTime>& date, const LocalClock& clock)
{
    return date ? QJsonValue(cacheDateText(*date, clock)) : QJsonValue(QJsonValue::Null);
}

} // namespace

Call CallConverter::callFromJson(const QJsonObject& json)
{
    return callFromJson(json, LocalClock());
}

Call CallConverter::callFromJson(const QJsonObject& json, const LocalClock& clock)
{
    Call call;
    call.xmlCdrUuid = J::requiredText(json, QStringLiteral("xmlCdrUuid"));
    if (const auto extension = V::optionalObject(json, QStringLiteral("extension")))
        call.extension = extensionFromJson(*extension);
    call.direction = J::optionalText(json, QStringLiteral("direction")).value_or(QStringLiteral("undefined"));
    call.callerIdName = J::optionalText(json, QStringLiteral("callerIdName"));
    call.callerIdNumber = J::optionalText(json, QStringLiteral("callerIdNumber"));
    call.callerDestination = J::optionalText(json, QStringLiteral("callerDestination"));
    call.destinationNumber = J::optionalText(json, QStringLiteral("destinationNumber"));
    call.startStamp = V::optionalLocalDateTime(json, QStringLiteral("startStamp"), clock);
    call.endStamp = V::optionalLocalDateTime(json, QStringLiteral("endStamp"), clock);
    const QJsonValue duration = json.value(QStringLiteral("duration"));
    call.duration = V::realOf(duration).value_or(-1);
    call.missedCall = J::requiredBool(json, QStringLiteral("missedCall"));
    if (const auto contact = V::optionalObject(json, QStringLiteral("contact")))
        call.contact = QuorvixContactConverter::quorvixContactFromJson(*contact);
    call.recordPath = J::optionalText(json, QStringLiteral("recordPath"));
    call.recordName = J::optionalText(json, QStringLiteral("recordName"));
    if (const auto block = V::optionalObject(json, QStringLiteral("callBlock"))) call.callBlock = blockNumberFromJson(*block);
    call.disa = J::requiredBool(json, QStringLiteral("disa"));
    return call;
}

QJsonObject CallConverter::callToJson(const Call& call)
{
    return callToJson(call, LocalClock());
}

QJsonObject CallConverter::callToJson(const Call& call, const LocalClock& clock)
{
    return QJsonObject{
        {QStringLiteral("contact"),
         call.contact ? QJsonValue(QuorvixContactConverter::quorvixContactToJsonForLS(*call.contact))
                      : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("callerDestination"), J::nullable(call.callerDestination)},
        {QStringLiteral("callerIdName"), J::nullable(call.callerIdName)},
        {QStringLiteral("callerIdNumber"), J::nullable(call.callerIdNumber)},
        {QStringLiteral("destinationNumber"), J::nullable(call.destinationNumber)},
        {QStringLiteral("direction"), call.direction},
        {QStringLiteral("duration"), call.duration},
        {QStringLiteral("endStamp"), cacheDate(call.endStamp, clock)},
        {QStringLiteral("startStamp"), cacheDate(call.startStamp, clock)},
        {QStringLiteral("extension"),
         call.extension ? QJsonValue(extensionToJson(*call.extension)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("missedCall"), call.missedCall},
        {QStringLiteral("xmlCdrUuid"), call.xmlCdrUuid},
        {QStringLiteral("recordName"), J::nullable(call.recordName)},
        {QStringLiteral("recordPath"), J::nullable(call.recordPath)},
        {QStringLiteral("callBlock"),
         call.callBlock ? QJsonValue(blockNumberToJson(*call.callBlock)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("disa"), call.disa},
    };
}

QString CallConverter::callToJsonText(const Call& call)
{
    return callToJsonText(call, LocalClock());
}

QString CallConverter::callToJsonText(const Call& call, const LocalClock& clock)
{
    JsonTextWriter w(1024);
    writeCall(w, call, clock);
    return w.take();
}

QByteArray CallConverter::callToJsonUtf8(const Call& call, const LocalClock& clock)
{
    JsonTextWriter w(1024);
    writeCall(w, call, clock);
    return w.takeUtf8();
}

void CallConverter::writeCall(JsonTextWriter& w, const Call& call, const LocalClock& clock)
{
    // The members in the order QJsonObject keeps them (sorted keys). A row
    // of the service's usual calls is 600 to 900 characters.
    w.beginObject();
    w.key(QLatin1String("callBlock"));
    if (call.callBlock) w.object(blockNumberToJson(*call.callBlock));
    else w.null();
    w.key(QLatin1String("callerDestination"));
    w.text(call.callerDestination);
    w.key(QLatin1String("callerIdName"));
    w.text(call.callerIdName);
    w.key(QLatin1String("callerIdNumber"));
    w.text(call.callerIdNumber);
    w.key(QLatin1String("contact"));
    if (call.contact) {
        const QuorvixContact& c = *call.contact;
        w.beginObject();
        w.key(QLatin1String("contactEmail"));
        w.text(c.contactEmail);
        w.key(QLatin1String("contactNameFamily"));
        w.text(c.contactNameFamily);
        w.key(QLatin1String("contactNameGiven"));
        w.text(c.contactNameGiven);
        w.key(QLatin1String("contactNameMiddle"));
        w.text(c.contactNameMiddle);
        w.key(QLatin1String("contactUuid"));
        w.text(c.contactUuid);
        w.key(QLatin1String("phones"));
        w.beginArray();
        for (const PhoneNumber& phone : c.phones) {
            w.beginObject();
            w.key(QLatin1String("phoneNumber"));
            w.text(phone.phoneNumber);
            w.endObject();
        }
        w.endArray();
        w.endObject();
    } else {
        w.null();
    }
    w.key(QLatin1String("destinationNumber"));
    w.text(call.destinationNumber);
    w.key(QLatin1String("direction"));
    w.text(call.direction);
    w.key(QLatin1String("disa"));
    w.boolean(call.disa);
    w.key(QLatin1String("duration"));
    w.real(call.duration);
    w.key(QLatin1String("endStamp"));
    if (call.endStamp) w.text(cacheDateText(*call.endStamp, clock));
    else w.null();
    w.key(QLatin1String("extension"));
    if (call.extension) {
        const Extension& e = *call.extension;
        w.beginObject();
        w.key(QLatin1String("destination"));
        if (e.destination) w.object(destinationToJson(*e.destination, DomainForm::Object));
        else w.null();
        w.key(QLatin1String("extension"));
        w.text(e.extension);
        w.key(QLatin1String("extensionUuid"));
        w.text(e.extensionUuid);
        w.endObject();
    } else {
        w.null();
    }
    w.key(QLatin1String("missedCall"));
    w.boolean(call.missedCall);
    w.key(QLatin1String("recordName"));
    w.text(call.recordName);
    w.key(QLatin1String("recordPath"));
    w.text(call.recordPath);
    w.key(QLatin1String("startStamp"));
    if (call.startStamp) w.text(cacheDateText(*call.startStamp, clock));
    else w.null();
    w.key(QLatin1String("xmlCdrUuid"));
    w.text(call.xmlCdrUuid);
    w.endObject();
}

BlockNumber CallConverter::blockNumberFromJson(const QJsonObject& json)
{
    BlockNumber block;
    block.domainUuid = J::optionalText(json, QStringLiteral("domainUuid"));
    block.callBlockDescription = J::optionalText(json, QStringLiteral("callBlockDescription"));
    block.callBlockNumber = J::optionalText(json, QStringLiteral("callBlockNumber"));
    block.callBlockUuid = J::optionalText(json, QStringLiteral("callBlockUuid"));
    // The service sends the text "1"; the cache form holds a bool. A number
    // is neither.
    const QJsonValue enabled = json.value(QStringLiteral("callBlockEnabled"));
    block.callBlockEnabled = (enabled.isString() && enabled.toString() == QLatin1String("1"))
                          || (enabled.isBool() && enabled.toBool());
    const QJsonValue added = json.value(QStringLiteral("dateAdded"));
    if (!absent(added)) {
        if (const std::optional<QString> text = V::textFormOf(added)) block.dateAdded = V::parseIsoDateTime(*text);
    }
    return block;
}

QJsonObject CallConverter::blockNumberToJson(const BlockNumber& block)
{
    return QJsonObject{
        {QStringLiteral("domainUuid"), J::nullable(block.domainUuid)},
        {QStringLiteral("callBlockDescription"), J::nullable(block.callBlockDescription)},
        {QStringLiteral("callBlockEnabled"), block.callBlockEnabled},
        {QStringLiteral("callBlockNumber"), J::nullable(block.callBlockNumber)},
        {QStringLiteral("callBlockUuid"), J::nullable(block.callBlockUuid)},
        {QStringLiteral("dateAdded"), V::isoTextOrNull(block.dateAdded)},
    };
}

Extension CallConverter::extensionFromJson(const QJsonObject& json)
{
    Extension extension;
    extension.extension = J::requiredText(json, QStringLiteral("extension"));
    if (const auto destination = V::optionalObject(json, QStringLiteral("destination")))
        extension.destination = destinationFromJson(*destination);
    extension.extensionUuid = J::requiredText(json, QStringLiteral("extensionUuid"));
    extension.description = QStringLiteral("ext");
    return extension;
}

QJsonObject CallConverter::extensionToJson(const Extension& extension)
{
    // Written for the cache, so the destination's domain stays an object:
    // the form destinationFromJson reads.
    return QJsonObject{
        {QStringLiteral("extension"), extension.extension},
        {QStringLiteral("destination"),
         extension.destination ? QJsonValue(destinationToJson(*extension.destination, DomainForm::Object))
                               : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("extensionUuid"), extension.extensionUuid},
    };
}

Extension CallConverter::extensionInfoFromJson(const QJsonObject& json)
{
    Extension extension;
    extension.extension = J::requiredText(json, QStringLiteral("extension"));
    extension.description =
        J::optionalText(json, QStringLiteral("effectiveCallerIdName")).value_or(extension.extension);
    extension.extensionUuid = J::requiredText(json, QStringLiteral("extensionUuid"));
    return extension;
}

QJsonObject CallConverter::extensionInfoToJson(const Extension& extension)
{
    return QJsonObject{
        {QStringLiteral("extension"), extension.extension},
        {QStringLiteral("effectiveCallerIdName"), extension.description},
        {QStringLiteral("extensionUuid"), extension.extensionUuid},
    };
}

Destination CallConverter::destinationFromJson(const QJsonObject& json)
{
    Destination d;
    d.destinationUuid = J::requiredText(json, QStringLiteral("destinationUuid"));
    d.destinationNumber = J::requiredText(json, QStringLiteral("destinationNumber"));
    d.destinationTypeVoice = J::optionalText(json, QStringLiteral("destinationTypeVoice"));
    d.destinationTypeFax = J::optionalText(json, QStringLiteral("destinationTypeFax"));
    d.destinationDescription = J::optionalText(json, QStringLiteral("destinationDescription"));
    d.destinationTypeText = J::optionalText(json, QStringLiteral("destinationTypeText"));
    d.destinationSmsReply = J::optionalText(json, QStringLiteral("destination_sms_reply"));
    d.destinationSmsNotify = J::optionalText(json, QStringLiteral("destination_sms_notify"));
    d.destinationEmailNotify = J::optionalText(json, QStringLiteral("destination_email_notify"));
    d.destinationForwardingStatus = J::optionalText(json, QStringLiteral("destination_forwarding_status"));
    d.ringGroupForwardDestination = J::optionalText(json, QStringLiteral("ringGroupForwardDestination"));
    // An object from the service and the cache; a text holding the object in
    // what the write form produced.
    const QJsonValue domain = json.value(QStringLiteral("domain"));
    if (domain.isString()) d.domain = domainFromJson(J::parseObject(domain.toString(), QStringLiteral("\"domain\"")));
    else if (!absent(domain)) d.domain = domainFromJson(J::object(domain, QStringLiteral("\"domain\"")));
    d.destinationMissedReply = J::optionalText(json, QStringLiteral("destination_missed_reply"));
    d.destinationIvrToTextmessage = J::optionalText(json, QStringLiteral("destination_ivr_to_textmessage"));
    return d;
}

QJsonObject CallConverter::destinationToJson(const Destination& destination)
{
    return destinationToJson(destination, DomainForm::Text);
}

QJsonObject CallConverter::destinationToJson(const Destination& d, DomainForm domainForm)
{
    QJsonValue domain(QJsonValue::Null);
    if (d.domain) {
        const QJsonObject form = domainToJson(*d.domain);
        domain = domainForm == DomainForm::Text ? QJsonValue(J::toText(form)) : QJsonValue(form);
    }
    return QJsonObject{
        {QStringLiteral("destinationUuid"), d.destinationUuid},
        {QStringLiteral("destinationDescription"), J::nullable(d.destinationDescription)},
        {QStringLiteral("destinationNumber"), d.destinationNumber},
        {QStringLiteral("destinationTypeFax"), J::nullable(d.destinationTypeFax)},
        {QStringLiteral("destinationTypeVoice"), J::nullable(d.destinationTypeVoice)},
        {QStringLiteral("destination_forwarding_status"), J::nullable(d.destinationForwardingStatus)},
        {QStringLiteral("destination_email_notify"), J::nullable(d.destinationEmailNotify)},
        {QStringLiteral("destination_sms_notify"), J::nullable(d.destinationSmsNotify)},
        {QStringLiteral("destination_sms_reply"), J::nullable(d.destinationSmsReply)},
        {QStringLiteral("destinationTypeText"), J::nullable(d.destinationTypeText)},
        {QStringLiteral("ringGroupForwardDestination"), J::nullable(d.ringGroupForwardDestination)},
        {QStringLiteral("domain"), domain},
        {QStringLiteral("destination_missed_reply"), J::nullable(d.destinationMissedReply)},
        {QStringLiteral("destination_ivr_to_textmessage"), J::nullable(d.destinationIvrToTextmessage)},
    };
}

Destination CallConverter::destinationShortFromJson(const QJsonObject& json)
{
    Destination d;
    d.destinationUuid = J::requiredText(json, QStringLiteral("destinationUuid"));
    d.destinationNumber = J::requiredText(json, QStringLiteral("destinationNumber"));
    d.destinationDescription = J::optionalText(json, QStringLiteral("destinationDescription"));
    return d;
}

QJsonObject CallConverter::destinationShortToJsonLocalStorage(const Destination& d)
{
    return QJsonObject{
        {QStringLiteral("destinationUuid"), d.destinationUuid},
        {QStringLiteral("destinationNumber"), d.destinationNumber},
        {QStringLiteral("destinationDescription"), J::nullable(d.destinationDescription)},
    };
}

Domain CallConverter::domainFromJson(const QJsonObject& json)
{
    Domain domain;
    domain.domainName = J::requiredText(json, QStringLiteral("domainName"));
    domain.domainUuid = J::requiredText(json, QStringLiteral("domainUuid"));
    domain.domainDescription = J::optionalText(json, QStringLiteral("domainDescription"));
    domain.domainParentUuid = J::optionalText(json, QStringLiteral("domainParentUuid"));
    domain.timezone = J::optionalText(json, QStringLiteral("timezone"));
    const QJsonValue size = json.value(QStringLiteral("msgSize"));
    if (!absent(size)) {
        const std::optional<int> value = V::intOf(size);
        if (!value) throw TypeError(QStringLiteral("\"msgSize\" is not an integer"));
        domain.msgSize = *value;
    }
    return domain;
}

QJsonObject CallConverter::domainToJson(const Domain& domain)
{
    return QJsonObject{
        {QStringLiteral("domainName"), domain.domainName},
        {QStringLiteral("domainUuid"), domain.domainUuid},
        {QStringLiteral("domainDescription"), J::nullable(domain.domainDescription)},
        {QStringLiteral("domainParentUuid"), J::nullable(domain.domainParentUuid)},
        {QStringLiteral("msgSize"), QString::number(domain.msgSize)},
        {QStringLiteral("timezone"), J::nullable(domain.timezone)},
    };
}

CallReportExtensionModel CallConverter::reportExtensionFromJson(const QJsonObject& json)
{
    CallReportExtensionModel report;
    report.extension = J::requiredText(json, QStringLiteral("extension"));
    J::requiredText(json, QStringLiteral("extensionUuid"));  // required, not kept
    report.effectiveCallerIdName = J::optionalText(json, QStringLiteral("effectiveCallerIdName"));
    report.total = integerOr(json, QStringLiteral("total"), 0);
    report.inbound = integerOr(json, QStringLiteral("inbound"), 0);
    report.outbound = integerOr(json, QStringLiteral("outbound"), 0);
    return report;
}

ReportTotalModel CallConverter::reportTotalFromJson(const QJsonObject& json)
{
    auto real = [&json](const char* key) -> std::optional<double> {
        const QJsonValue v = json.value(QLatin1String(key));
        if (absent(v)) return 0.0;
        return V::realOf(v);
    };
    ReportTotalModel total;
    total.callsReceived = real("callsReceived");
    total.callsAnswered = real("callsAnswered");
    total.callsMissed = real("callsMissed");
    total.callsWaiting = real("callsWaiting");
    total.averageTalk = real("averageTalk");
    total.longestTalk = real("longestTalk");
    total.averageWait = real("averageWait");
    total.longestWait = real("longestWait");
    return total;
}
