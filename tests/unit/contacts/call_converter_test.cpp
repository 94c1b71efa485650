/*
 * Pins down how JSON from the service and from the local cache is turned into calls, destinations,
 * extensions, blocks, voice mails and report figures, and back. Most tests are tables: a small
 * piece of JSON is laid over a valid base object, read by a converter, and compared with an
 * expected value or an expected TypeError. The cache tests start from one filled-in call and send
 * it through the JSON text and back, so a member lost on either side breaks the equality. Which
 * wrong inputs throw and which fall back to a default differs from member to member, and the
 * tables are the record of those differences.
 */
#include "json_helpers.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_fields.h"
#include "data/converters/voice_mail_converter.h"
#include "domain/exceptions/type_error.h"

#include <QJsonArray>

#include <cmath>
#include <functional>

namespace {

using CC = CallConverter;
using VC = VoiceMailConverter;

// A call item of the service with the members every call needs; `extra`
// members are added or replace them.
QJsonObject callItem(const QJsonObject& extra = {})
{
    QJsonObject o = obj(R"({"xmlCdrUuid": "cdr-1", "missedCall": false, "disa": false,
                            "callerIdNumber": "2125550142", "callerDestination": "+12125550100",
                            "destinationNumber": "1001"})");
    // insert() replaces the value of an existing key, so a case can override a base member as well
    // as add one.
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// `json` is raw JSON source, so its quotes matter: 42 is a number and "42" in quotes is a text.
// Both have to be tried.
struct DurationCase {
    const char* json;  // the "duration" member, or "" for none
    double expected;
};

class CallDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(CallDuration, IsTheTextFormReadAsANumberOrMinusOne)
{
    QJsonObject item = callItem();
    // The snippet is wrapped in an object so that obj() can parse it, and then taken out again: 42
    // becomes {"v": 42} and value("v") returns the number. An empty snippet skips the insert,
    // which leaves the member absent rather than null.
    if (*GetParam().json) item.insert("duration", obj((std::string(R"({"v": )") + GetParam().json + "}").c_str()).value("v"));
    EXPECT_DOUBLE_EQ(CC::callFromJson(item).duration, GetParam().expected) << GetParam().json;
}

// A duration that can't be read never makes the call fail; it becomes -1. That covers absent,
// null, boolean, array, empty text and words. Values that can be read pass unchanged and without
// limits, as -0.5 and 1e300 show, so a negative duration is not by itself a sign of a failed read.
INSTANTIATE_TEST_SUITE_P(Table, CallDuration,
                         ::testing::Values(DurationCase{"42", 42}, DurationCase{R"("42")", 42},
                                           DurationCase{R"("12.5")", 12.5}, DurationCase{R"("abc")", -1},
                                           DurationCase{"null", -1}, DurationCase{"", -1}, DurationCase{"true", -1},
                                           DurationCase{R"("")", -1}, DurationCase{"[1]", -1},
                                           DurationCase{"1e300", 1e300}, DurationCase{"-0.5", -0.5}));

// `extra` is an object laid over callItem(). A `reference` of nullopt means that the call has no
// number to show for the other party.
struct ReferenceCase {
    const char* extra;
    std::optional<QString> direction;
    std::optional<QString> reference;
};

class CallReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(CallReference, IsTheOtherPartysNumber)
{
    const Call call = CC::callFromJson(callItem(obj(GetParam().extra)));
    EXPECT_EQ(call.direction, GetParam().direction.value_or(QString()));
    EXPECT_EQ(call.referencePhoneNumber(), GetParam().reference);
}

// The base item has a different value in each of the three number members, so the result tells
// which one was used. Exactly "outbound" takes callerDestination, or destinationNumber (1001) when
// disa is true; other directions take callerIdNumber. The comparison is case-sensitive: "Outbound"
// is kept as it came but still gives 2125550142. If callerIdNumber is null, there is no fallback
// to another member.
INSTANTIATE_TEST_SUITE_P(
    Table, CallReference,
    ::testing::Values(ReferenceCase{"{}", QStringLiteral("undefined"), QStringLiteral("2125550142")},
                      ReferenceCase{R"({"direction": null})", QStringLiteral("undefined"), QStringLiteral("2125550142")},
                      ReferenceCase{R"({"direction": "inbound"})", QStringLiteral("inbound"), QStringLiteral("2125550142")},
                      ReferenceCase{R"({"direction": "Outbound"})", QStringLiteral("Outbound"), QStringLiteral("2125550142")},
                      ReferenceCase{R"({"direction": "outbound", "disa": true})", QStringLiteral("outbound"), QStringLiteral("1001")},
                      ReferenceCase{R"({"direction": "outbound", "disa": false})", QStringLiteral("outbound"),
                                    QStringLiteral("+12125550100")},
                      ReferenceCase{R"({"direction": "local", "callerIdNumber": null})", QStringLiteral("local"), std::nullopt}));

// Each parameter is an object of changes to a valid item, and reading the changed item has to
// throw.
class CallRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(CallRefused, ARequiredMemberMissingOrOfTheWrongType)
{
    QJsonObject item = callItem();
    const QJsonObject change = obj(GetParam());
    for (auto it = change.begin(); it != change.end(); ++it) {
        // JSON has no way to say "member absent", and null would be a present value, so the text
        // <remove> stands for deletion. Anything else replaces the member.
        if (it.value().isString() && it.value().toString() == QLatin1String("<remove>")) item.remove(it.key());
        else item.insert(it.key(), it.value());
    }
    EXPECT_THROW(CC::callFromJson(item), TypeError) << GetParam();
}

// Types are strict here: the text "false" and the number 0 are no booleans, and a number is no
// uuid. A date has to exist, so February 30 is refused, and nested parts are checked too: the
// extension object in the list fails for lack of its extensionUuid. Optional members such as
// callerIdName may be absent but not of a wrong type.
INSTANTIATE_TEST_SUITE_P(Table, CallRefused,
                         ::testing::Values(R"({"missedCall": "<remove>"})", R"({"missedCall": "false"})",
                                           R"({"disa": "<remove>"})", R"({"disa": 0})", R"({"xmlCdrUuid": "<remove>"})",
                                           R"({"xmlCdrUuid": 12})", R"({"callerIdName": 5})",
                                           R"({"startStamp": "yesterday"})", R"({"endStamp": "2024-02-30T10:00:00Z"})",
                                           R"({"startStamp": 1709650000})", R"({"extension": "1001"})",
                                           R"({"extension": {"extension": "1001"}})", R"({"contact": []})",
                                           R"({"contact": {"phones": 1}})", R"({"callBlock": true})"));

TEST(CallConverterTest, DatesAreReadAsLocalTimes)
{
    // The two stamps use both spellings of UTC, +00:00 and Z. The second also has a fraction: .5
    // of a second must come out as 500 ms.
    const Call call = CC::callFromJson(callItem(obj(R"({"startStamp": "2024-03-05T14:30:00+00:00",
                                                        "endStamp": "2024-03-05T14:30:42.5Z"})")));
    ASSERT_TRUE(call.startStamp && call.endStamp);
    // Shown as the local time: the date, time and offset of toLocalTime().
    const QDateTime local = QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC).toLocalTime();
    // QDateTime's == compares moments, so a stamp left in UTC would pass such a check. Date, time
    // and offset are compared one by one to prove the conversion to local time; the toUTC() checks
    // then prove that the moment itself didn't shift.
    EXPECT_EQ(call.startStamp->date(), local.date());
    EXPECT_EQ(call.startStamp->time(), local.time());
    EXPECT_EQ(call.startStamp->offsetFromUtc(), local.offsetFromUtc());
    EXPECT_EQ(call.startStamp->toUTC(), QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
    EXPECT_EQ(call.endStamp->toUTC(), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 42, 500), Qt::UTC));
}

// A call as complete as the cache can hold it.
Call fullCall()
{
    // The innermost part is built first, because the destination takes a copy of the domain and
    // the extension a copy of the destination. Changes to `domain` after that would not reach the
    // call.
    Domain domain;
    domain.domainUuid = QStringLiteral("dom-1");
    domain.domainName = QStringLiteral("acme.pbx.quorvix.test");
    domain.domainDescription = QStringLiteral("Acme Plumbing");
    domain.domainParentUuid = std::nullopt;
    // Differs from 256, the size used when none is given, so a read that lost the value can't pass
    // by luck.
    domain.msgSize = 480;
    domain.timezone = QStringLiteral("America/New_York");

    Destination destination;
    destination.destinationUuid = QStringLiteral("dest-1");
    destination.destinationNumber = QStringLiteral("+12125550100");
    destination.destinationTypeVoice = QStringLiteral("1");
    destination.destinationDescription = QStringLiteral("Main line");
    destination.destinationSmsNotify = QStringLiteral("true");
    destination.ringGroupForwardDestination = QStringLiteral("1002");
    destination.domain = domain;
    destination.destinationIvrToTextmessage = QStringLiteral("false");

    Call call;
    call.xmlCdrUuid = QStringLiteral("cdr-42");
    // The last member is the same "ext" that extensionFromJson() gives an extension whose JSON
    // brings no description.
    call.extension = Extension{QStringLiteral("ext-1001"), QStringLiteral("1001"), destination, QStringLiteral("ext")};
    call.direction = QStringLiteral("outbound");
    call.callerIdName = QStringLiteral("Dana Demo");
    call.callerIdNumber = QStringLiteral("1001");
    call.callerDestination = QStringLiteral("(212) 555-0142");
    call.destinationNumber = QStringLiteral("2125550142");
    // Without a time spec this is local time, which the cache form writes with no zone suffix. The
    // 125 ms are there so that a writer that drops fractions is caught.
    call.startStamp = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0, 125));
    call.endStamp = QDateTime(QDate(2024, 3, 5), QTime(9, 31, 12));
    call.duration = 72;
    call.missedCall = true;
    QuorvixContact contact;
    contact.contactUuid = QStringLiteral("c-1");
    contact.contactNameGiven = QStringLiteral("Alice");
    contact.contactNameFamily = QStringLiteral("Archer");
    // A phone without a label: the first member is absent and the second is the number.
    contact.phones = {{std::nullopt, QStringLiteral("(212) 555-0142")}};
    call.contact = contact;
    call.recordPath = QStringLiteral("/recordings/cdr-42.mp3");
    call.recordName = QStringLiteral("cdr-42.mp3");
    BlockNumber block;
    block.callBlockUuid = QStringLiteral("blk-1");
    block.domainUuid = QStringLiteral("dom-1");
    block.callBlockNumber = QStringLiteral("2125550142");
    // In UTC, unlike the call's own stamps, so that the form with a trailing Z is covered as well.
    block.dateAdded = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    block.callBlockEnabled = true;
    block.callBlockDescription = QStringLiteral("spam");
    call.callBlock = block;
    call.disa = false;
    return call;
}

// The cache keeps calls as JSON text in a table row: the round trip goes
// through the text.
Call throughTheCache(const Call& call)
{
    // toText() and parseObject() are both part of the path under test: a value that survives in a
    // QJsonObject could still be changed by being written out and parsed.
    const QString row = JsonFields::toText(CC::callToJson(call));
    return CC::callFromJson(JsonFields::parseObject(row, QStringLiteral("row")));
}

TEST(CallCache, ACallWithExtensionDestinationAndDomainReadsBackWhole)
{
    const Call call = fullCall();
    const Call back = throughTheCache(call);
    EXPECT_EQ(back, call);
    // Stops before the chain of optionals is dereferenced. A failure here names the nesting as the
    // problem, where the equality above would merely say that the calls differ.
    ASSERT_TRUE(back.extension && back.extension->destination && back.extension->destination->domain);
    EXPECT_EQ(back.extension->destination->domain->msgSize, 480);
}

TEST(CallCache, ACallWithoutOptionalPartsReadsBackWhole)
{
    // Apart from the uuid everything keeps its default. Those defaults must match what the reader
    // yields, "undefined" for the direction and -1 for the duration, or a bare call would change
    // by passing through the cache.
    Call call;
    call.xmlCdrUuid = QStringLiteral("cdr-min");
    const Call back = throughTheCache(call);
    EXPECT_EQ(back, call);
    EXPECT_EQ(back.direction, QStringLiteral("undefined"));
    EXPECT_DOUBLE_EQ(back.duration, -1);
}

// Fixes the shape of what is written, which a round trip alone can't do: writer and reader could
// change together and still agree, while rows stored earlier would no longer fit.
TEST(CallCache, TheCacheFormWritesTheDurationAsANumberAndTheDomainAsAnObject)
{
    const QJsonObject form = CC::callToJson(fullCall());
    EXPECT_TRUE(form.value("duration").isDouble());
    // Local times carry no suffix and keep their milliseconds. The UTC date further down ends in Z
    // and has .000 written out although its milliseconds are zero.
    EXPECT_EQ(form.value("startStamp").toString(), QStringLiteral("2024-03-05T09:30:00.125"));
    EXPECT_TRUE(form.value("extension")["destination"]["domain"].isObject());
    EXPECT_EQ(form.value("callBlock")["dateAdded"].toString(), QStringLiteral("2024-01-02T03:04:05.000Z"));
}

// The cache write puts callToJsonText's text in the row; it must be the text
// of the cache form exactly, for every kind of value a member can hold.
struct CacheTextCase {
    // Printed on failure, as the call itself would be hard to recognise in the output.
    const char* name;
    Call call;
};

class CallCacheText : public ::testing::TestWithParam<CacheTextCase> {};

TEST_P(CallCacheText, IsTheTextOfTheCacheForm)
{
    const Call& call = GetParam().call;
    // Two writers have to agree character by character: callToJsonText() on the left, and the
    // general path through a QJsonObject on the right, which serves as the reference. A member
    // added to callToJson() therefore has to be added to callToJsonText() too, in the place where
    // toText() puts it.
    EXPECT_EQ(CC::callToJsonText(call), JsonFields::toText(CC::callToJson(call))) << GetParam().name;
}

// Makes a variant of the full call. Each use starts from a fresh fullCall(), so one case can't
// leak its change into another.
Call changed(const std::function<void(Call&)>& change)
{
    Call call = fullCall();
    change(call);
    return call;
}

// The cases go after the places where two writers are likely to part: absent members at each
// level, characters that need escaping, characters outside ASCII, number formatting and date
// forms. The numbers come in pairs around a boundary, such as 99999 and 100000 or 2^53 - 1 and
// 2^53, where a shortcut for whole numbers may stop matching the general path. A value that JSON
// can't express, like not-a-number, still needs the same text from both.
INSTANTIATE_TEST_SUITE_P(
    Table, CallCacheText,
    ::testing::Values(
        CacheTextCase{"full", fullCall()},
        CacheTextCase{"empty", Call{}},
        CacheTextCase{"no contact, extension or block",
                      changed([](Call& c) { c.contact.reset(), c.extension.reset(), c.callBlock.reset(); })},
        CacheTextCase{"extension without destination", changed([](Call& c) { c.extension->destination.reset(); })},
        CacheTextCase{"contact without phones or names",
                      changed([](Call& c) { c.contact = QuorvixContact{}; })},
        CacheTextCase{"two phones, one empty",
                      changed([](Call& c) { c.contact->phones = {{QStringLiteral("work"), QString()}, {std::nullopt, "7"}}; })},
        CacheTextCase{"quotes, backslash, controls",
                      changed([](Call& c) { c.callerIdName = QStringLiteral("A \"B\" C\\D\n\t\r\b\f\x01\x1f\x7f/"); })},
        CacheTextCase{"beyond ASCII", changed([](Call& c) {
                          // Covers accented letters, characters from the basic plane, and U+1F600,
                          // which QString holds as a surrogate pair of two units. Code that
                          // handles one unit at a time has to keep such a pair together.
                          c.callerIdName = QString::fromUtf8("Jos\u00e9 \u00d1\u00fa\u00f1ez \u65e5\u672c \U0001F600");
                          c.contact->contactNameFamily = QString::fromUtf8("M\u00fcller");
                      })},
        CacheTextCase{"lone surrogate", changed([](Call& c) { c.callerIdName = QString(QChar(0xd800)) + "x"; })},
        CacheTextCase{"empty texts", changed([](Call& c) { c.callerIdName = QString(""), c.direction = QString(); })},
        CacheTextCase{"fraction", changed([](Call& c) { c.duration = 35.5; })},
        CacheTextCase{"negative", changed([](Call& c) { c.duration = -1; })},
        CacheTextCase{"zero", changed([](Call& c) { c.duration = 0; })},
        CacheTextCase{"tiny", changed([](Call& c) { c.duration = 1e-7; })},
        CacheTextCase{"long whole", changed([](Call& c) { c.duration = 123456789012.0; })},
        CacheTextCase{"huge", changed([](Call& c) { c.duration = 1e21; })},
        CacheTextCase{"thirds", changed([](Call& c) { c.duration = 1.0 / 3; })},
        CacheTextCase{"not a number", changed([](Call& c) { c.duration = std::nan(""); })},
        CacheTextCase{"largest whole number without exponent", changed([](Call& c) { c.duration = 99999; })},
        CacheTextCase{"first whole number with exponent", changed([](Call& c) { c.duration = 100000; })},
        CacheTextCase{"negative whole number", changed([](Call& c) { c.duration = -99999; })},
        CacheTextCase{"negative zero", changed([](Call& c) { c.duration = -0.0; })},
        CacheTextCase{"largest exact whole number", changed([](Call& c) { c.duration = 9007199254740991.0; })},
        CacheTextCase{"smallest exact whole number", changed([](Call& c) { c.duration = -9007199254740991.0; })},
        CacheTextCase{"2^53", changed([](Call& c) { c.duration = 9007199254740992.0; })},
        CacheTextCase{"2^62", changed([](Call& c) { c.duration = 4611686018427387904.0; })},
        CacheTextCase{"whole number with a fraction's neighbour", changed([](Call& c) { c.duration = 1e15 + 0.5; })},
        CacheTextCase{"escapes past the first eight characters", changed([](Call& c) {
                          // Places the special character at chosen offsets from here on. The quote
                          // sits at index 8, right after eight plain characters, so code that
                          // looks at eight at a time meets it in its second step.
                          c.callerIdName = QStringLiteral("01234567\"9");
                          // Index 7, the last of the first eight.
                          c.callerIdNumber = QStringLiteral("0123456\x7f");
                          // Index 16, the first character after two full groups of eight.
                          c.callerDestination = QStringLiteral("0123456789abcdef\x1f");
                          // Index 15, the last of the second group, and outside ASCII instead of a
                          // control character.
                          c.destinationNumber = QString::fromUtf8("abcdefghijklmno\u00e9");
                          // Eight pairs of slash and letter fill 16 characters, so the backslash
                          // has index 16.
                          c.recordPath = QStringLiteral("/a/b/c/d/e/f/g/h\\i");
                          // The counterpart with nothing to escape. It ends in ~, the last
                          // printable ASCII character, just below the \x7f used above.
                          c.recordName = QStringLiteral("plain ASCII text, longer than eight ~");
                      })},
        CacheTextCase{"UTC and offset dates", changed([](Call& c) {
                          c.startStamp = QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
                          // The offset is -(10800 + 1800) = -12600 seconds, or -03:30. Being
                          // negative and not a whole hour, it tests both the sign and the minutes.
                          c.endStamp = QDateTime(QDate(2024, 3, 5), QTime(9, 31), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60));
                      })},
        CacheTextCase{"years outside four digits", changed([](Call& c) {
                          // A three-digit year here and a five-digit one below. The case asks for
                          // equal texts from both writers and says nothing about whether such
                          // dates can be read back.
                          c.startStamp = QDateTime(QDate(999, 1, 2), QTime(3, 4, 5));
                          c.endStamp = QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5), Qt::UTC);
                      })},
        CacheTextCase{"no dates", changed([](Call& c) { c.startStamp.reset(), c.endStamp.reset(); })}));

TEST(CallCache, ARowWrittenWithTheDomainAsTextAlsoReadsBack)
{
    // Rebuilds the call's cache form with a destination in its write form, in which the domain is
    // JSON text inside JSON. The reader must accept both forms.
    QJsonObject form = CC::callToJson(fullCall());
    QJsonObject extension = form.value("extension").toObject();
    extension.insert("destination", CC::destinationToJson(*fullCall().extension->destination));
    // toObject() returned a copy, so the changed extension has to be put back into the form to
    // have any effect.
    form.insert("extension", extension);
    // Makes sure the setup did what it should: if the domain were still an object, the read below
    // would prove nothing new.
    ASSERT_TRUE(form.value("extension")["destination"]["domain"].isString());
    EXPECT_EQ(CC::callFromJson(form), fullCall());
}

TEST(DestinationForms, TheWriteFormCarriesTheDomainAsJsonText)
{
    const Destination destination = *fullCall().extension->destination;
    const QJsonObject body = CC::destinationToJson(destination);
    // The number of members is fixed, so one that is added or dropped shows up here even if no
    // line below names it.
    EXPECT_EQ(body.size(), 14);
    EXPECT_EQ(body.value("destination_sms_notify").toString(), QStringLiteral("true"));
    // fullCall() never sets this one. An unset member is written as null and not left out.
    EXPECT_TRUE(body.value("destination_sms_reply").isNull());
    ASSERT_TRUE(body.value("domain").isString());
    const QJsonObject domain = JsonFields::parseObject(body.value("domain").toString(), QStringLiteral("domain"));
    // In this form even the size is a text, "480", where the model holds an integer.
    EXPECT_EQ(domain.value("msgSize").toString(), QStringLiteral("480"));
    EXPECT_EQ(domain.value("domainName").toString(), QStringLiteral("acme.pbx.quorvix.test"));
    EXPECT_TRUE(domain.value("domainParentUuid").isNull());
    EXPECT_EQ(CC::destinationFromJson(body), destination);

    Destination bare = destination;
    // Without a domain the member must be a real JSON null, not a text made from an empty object.
    bare.domain.reset();
    EXPECT_TRUE(CC::destinationToJson(bare).value("domain").isNull());
}

struct DomainCase {
    // Raw JSON source again, so the domain can be an object, a text or a number.
    const char* domain;  // the "domain" member of a destination
    std::optional<int> msgSize;  // absent: the read fails
};

class DestinationDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(DestinationDomain, MsgSizeIsAnIntegerTextOr256)
{
    QJsonObject item = obj(R"({"destinationUuid": "d1", "destinationNumber": "+12125550100"})");
    // Same wrapping as for the durations: the snippet is parsed inside {"v": ...} and then taken
    // out.
    item.insert("domain", obj((std::string(R"({"v": )") + GetParam().domain + "}").c_str()).value("v"));
    // A case without a size expects the read to throw, and the return keeps the checks below from
    // reading again.
    if (!GetParam().msgSize) {
        EXPECT_THROW(CC::destinationFromJson(item), TypeError) << GetParam().domain;
        return;
    }
    const Destination d = CC::destinationFromJson(item);
    ASSERT_TRUE(d.domain) << GetParam().domain;
    EXPECT_EQ(d.domain->msgSize, *GetParam().msgSize) << GetParam().domain;
}

// An absent or null size gives 256, and both "160" and 480 are accepted. A size that is present
// but no integer makes the read fail instead of falling back: "12.5", "big", and 1e300, which no
// int can hold. The row with the escaped quotes is a domain sent as text, which is parsed first. A
// domain without domainName, a text that isn't JSON and a plain number are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DestinationDomain,
    ::testing::Values(DomainCase{R"({"domainName": "a", "domainUuid": "u"})", 256},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": null})", 256},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": "160"})", 160},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": 480})", 480},
                      DomainCase{R"("{\"domainName\": \"a\", \"domainUuid\": \"u\", \"msgSize\": \"70\"}")", 70},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": "12.5"})", std::nullopt},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": "big"})", std::nullopt},
                      DomainCase{R"({"domainName": "a", "domainUuid": "u", "msgSize": 1e300})", std::nullopt},
                      DomainCase{R"({"domainUuid": "u"})", std::nullopt},
                      DomainCase{R"("not json")", std::nullopt}, DomainCase{"7", std::nullopt}));

TEST(DestinationForms, TheShortFormKeepsUuidNumberAndDescription)
{
    const Destination d = CC::destinationShortFromJson(obj(
        R"({"destinationUuid": "d1", "destinationNumber": "+12125550100", "destinationDescription": null,
            "destinationTypeVoice": "1", "domain": {"domainName": "a", "domainUuid": "u"}})"));
    // The expected value sets the first two members and leaves the rest at their defaults. Since
    // the input also has a voice type and a domain, equality proves that the short form drops
    // them.
    EXPECT_EQ(d, (Destination{QStringLiteral("d1"), QStringLiteral("+12125550100")}));
    EXPECT_EQ(CC::destinationShortFromJson(CC::destinationShortToJsonLocalStorage(d)), d);
    // The number is required even in the short form.
    EXPECT_THROW(CC::destinationShortFromJson(obj(R"({"destinationUuid": "d1"})")), TypeError);
}

TEST(ExtensionForms, TheListFormDescribesByNameOrByNumber)
{
    const Extension named = CC::extensionInfoFromJson(
        obj(R"({"extension": "1001", "effectiveCallerIdName": "Dana Demo", "extensionUuid": "e1"})"));
    // toString() joins number and description with " - "; the list form takes its description from
    // effectiveCallerIdName.
    EXPECT_EQ(named.toString(), QStringLiteral("1001 - Dana Demo"));
    const Extension unnamed = CC::extensionInfoFromJson(obj(R"({"extension": "1002", "extensionUuid": "e2"})"));
    // Without a name the number is used as the description, which is why toString() then shows it
    // twice.
    EXPECT_EQ(unnamed.description, QStringLiteral("1002"));
    EXPECT_EQ(unnamed.toString(), QStringLiteral("1002 - 1002"));
    EXPECT_EQ(CC::extensionInfoFromJson(CC::extensionInfoToJson(named)), named);
    // A numeric extension is refused, not converted to text. The next line shows that the uuid is
    // required as well.
    EXPECT_THROW(CC::extensionInfoFromJson(obj(R"({"extension": 1002, "extensionUuid": "e2"})")), TypeError);
    EXPECT_THROW(CC::extensionInfoFromJson(obj(R"({"extension": "1002"})")), TypeError);

    // The embedded form ignores names: its description is the fixed text "ext", while the list
    // form above would have used the number.
    const Extension embedded = CC::extensionFromJson(obj(R"({"extension": "1001", "extensionUuid": "e1"})"));
    EXPECT_EQ(embedded.description, QStringLiteral("ext"));
    EXPECT_FALSE(embedded.destination);
}

// Absent dates are expected as nullopt, which here also stands for dates that couldn't be read.
struct BlockCase {
    const char* json;
    bool enabled;
    std::optional<QDateTime> dateAdded;
};

class BlockNumberRead : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockNumberRead, EnabledFlagAndDateAdded)
{
    const BlockNumber block = CC::blockNumberFromJson(obj(GetParam().json));
    EXPECT_EQ(block.callBlockEnabled, GetParam().enabled) << GetParam().json;
    EXPECT_EQ(block.dateAdded, GetParam().dateAdded) << GetParam().json;
    // The voice mail converter has its own entry point for blocks. Running it over the same table
    // keeps the two from drifting apart.
    EXPECT_EQ(VC::blockNumberFromJson(obj(GetParam().json)), block);
}

// The flag is true just for the text "1" and the boolean true; the number 1 and the text "true"
// both leave it off. Dates are handled more leniently than the stamps of a call: "last week" or a
// number gives no date instead of a TypeError. A day without a time is local midnight, and an
// offset is respected, +02:00 being 7200 seconds.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockNumberRead,
    ::testing::Values(
        BlockCase{R"({"callBlockEnabled": "1"})", true, std::nullopt},
        BlockCase{R"({"callBlockEnabled": 1})", false, std::nullopt},
        BlockCase{R"({"callBlockEnabled": "true"})", false, std::nullopt},
        BlockCase{R"({"callBlockEnabled": "0"})", false, std::nullopt},
        BlockCase{R"({"callBlockEnabled": true})", true, std::nullopt},
        BlockCase{R"({})", false, std::nullopt},
        BlockCase{R"({"dateAdded": "2024-01-02T03:04:05Z"})", false, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        BlockCase{R"({"dateAdded": "2024-01-02T03:04:05+02:00"})", false,
                  QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 7200)},
        BlockCase{R"({"dateAdded": "2024-01-02"})", false, QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        BlockCase{R"({"dateAdded": "last week"})", false, std::nullopt},
        BlockCase{R"({"dateAdded": 1709650000})", false, std::nullopt}));

TEST(BlockNumberForms, TheCacheFormReadsBackWhole)
{
    const BlockNumber block = *fullCall().callBlock;
    const QJsonObject form = CC::blockNumberToJson(block);
    // The cache writes a boolean, not the service's "1". The reader accepts both, so rows and
    // answers share one reader.
    EXPECT_TRUE(form.value("callBlockEnabled").isBool());
    EXPECT_EQ(CC::blockNumberFromJson(form), block);
    // Leniency ends at the identifiers: a uuid of the wrong type still throws.
    EXPECT_THROW(CC::blockNumberFromJson(obj(R"({"callBlockUuid": 3})")), TypeError);
}

struct LengthCase {
    const char* json;
    std::optional<double> length;  // absent: the read fails
};

class VoiceMailLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VoiceMailLength, IsATextOfSeconds)
{
    QJsonObject item = obj(R"({"voicemailMessageUuid": "vm-1"})");
    const QJsonObject change = obj(GetParam().json);
    // Lays the case's members over the base item, which has just the uuid a voice mail needs.
    for (auto it = change.begin(); it != change.end(); ++it) item.insert(it.key(), it.value());
    // An absent length stands for a refused read, while a case of 0.0 expects a successful one.
    if (!GetParam().length) {
        EXPECT_THROW(VC::voiceMailFromJson(item), TypeError) << GetParam().json;
        return;
    }
    EXPECT_DOUBLE_EQ(VC::voiceMailFromJson(item).messageLength, *GetParam().length) << GetParam().json;
}

// The length is the reverse of a call's duration: it has to be a text, and the number 35 is
// refused. Absent, null and unreadable text give 0, not -1.
INSTANTIATE_TEST_SUITE_P(Table, VoiceMailLength,
                         ::testing::Values(LengthCase{R"({"messageLength": "35.5"})", 35.5}, LengthCase{"{}", 0.0},
                                           LengthCase{R"({"messageLength": null})", 0.0},
                                           LengthCase{R"({"messageLength": "n/a"})", 0.0},
                                           LengthCase{R"({"messageLength": 35})", std::nullopt}));

TEST(VoiceMailForms, AVoiceMailReadsBackFromTheCache)
{
    VoiceMailModel vm;
    vm.voicemailMessageUuid = QStringLiteral("vm-1");
    vm.voicemail = VoiceMailInfoModel{QStringLiteral("box-1"), QStringLiteral("1001"), QStringLiteral("dana@example.com"),
                                      true, QStringLiteral("Dana's box")};
    vm.createdEpoch = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    vm.callerIdName = QStringLiteral("Alice Archer");
    vm.callerIdNumber = QStringLiteral("2125550142");
    vm.messageLength = 12;
    // Reuses the block and contact of the full call, so the nested parts are checked through the
    // voice mail converter too.
    vm.callBlock = fullCall().callBlock;
    vm.contact = fullCall().contact;

    const QJsonObject form = VC::voiceMailToJson(vm);
    // Written as text because the reader refuses a number here. The whole value 12 gets a ".0", so
    // the text always looks like a decimal.
    EXPECT_EQ(form.value("messageLength").toString(), QStringLiteral("12.0"));
    EXPECT_TRUE(form.value("readEpoch").isNull());
    // Goes through the text as a table row would, not straight from one QJsonObject to the reader.
    const VoiceMailModel back =
        VC::voiceMailFromJson(JsonFields::parseObject(JsonFields::toText(form), QStringLiteral("row")));
    EXPECT_EQ(back, vm);
}

TEST(VoiceMailForms, TheBoxIsEnabledOnlyByTheTextTrueOrTheCachedBool)
{
    EXPECT_TRUE(VC::voiceMailInfoModelFromJson(obj(R"({"voicemailEnabled": "true"})")).voicemailEnabled);
    EXPECT_TRUE(VC::voiceMailInfoModelFromJson(obj(R"({"voicemailEnabled": true})")).voicemailEnabled);
    // "1" does not enable a box, though the same text enables a block in the table above. The two
    // flags must not share one parsing rule.
    EXPECT_FALSE(VC::voiceMailInfoModelFromJson(obj(R"({"voicemailEnabled": "1"})")).voicemailEnabled);
    EXPECT_FALSE(VC::voiceMailInfoModelFromJson(obj(R"({"voicemailEnabled": null})")).voicemailEnabled);
    const VoiceMailInfoModel empty = VC::voiceMailInfoModelFromJson(obj("{}"));
    // An empty object is a valid box with default members; nothing in it is required.
    EXPECT_EQ(empty, VoiceMailInfoModel{});
    // A voice mail is stricter than its box: a creation date that can't be read throws, and so
    // does a missing voicemailMessageUuid on the next line.
    EXPECT_THROW(VC::voiceMailFromJson(obj(R"({"voicemailMessageUuid": "v", "createdEpoch": "soon"})")), TypeError);
    EXPECT_THROW(VC::voiceMailFromJson(obj(R"({"callerIdNumber": "1"})")), TypeError);
}

TEST(ReportForms, ExtensionCountsAreIntegersOrZero)
{
    // Three counts in three forms: a numeric text, a number and a word. The word gives 0 and
    // doesn't spoil the rest of the report.
    const CallReportExtensionModel r = CC::reportExtensionFromJson(obj(
        R"({"extension": "1001", "extensionUuid": "e1", "effectiveCallerIdName": "Dana",
            "total": "12", "inbound": 7, "outbound": "five"})"));
    EXPECT_EQ(r.total, 12);
    EXPECT_EQ(r.inbound, 7);
    EXPECT_EQ(r.outbound, 0);
    EXPECT_EQ(r.extensionInfo(), QStringLiteral("1001-Dana"));
    const CallReportExtensionModel bare =
        CC::reportExtensionFromJson(obj(R"({"extension": "1002", "extensionUuid": "e2", "total": 2.5})"));
    // The separator stays when the name is missing, unlike in history rows, where a missing name
    // leaves no dash.
    EXPECT_EQ(bare.extensionInfo(), QStringLiteral("1002-"));
    // 2.5 is no integer, so it becomes 0; it is neither rounded nor cut to 2.
    EXPECT_EQ(bare.total, 0);
    EXPECT_THROW(CC::reportExtensionFromJson(obj(R"({"extension": "1002"})")), TypeError);
}

TEST(ReportForms, TotalsAreZeroWhenAbsentAndNoValueWhenNotANumber)
{
    // Absent (callsWaiting) and null (longestTalk) mean 0, but a value that is present and no
    // number (callsMissed) means no value at all. Callers can thus tell "nothing counted" from
    // "not readable". Fractions are allowed here, so "61.5" is kept, in contrast to the extension
    // counts.
    const ReportTotalModel t = CC::reportTotalFromJson(
        obj(R"({"callsReceived": 10, "callsAnswered": "8", "callsMissed": "two", "averageTalk": "61.5",
                "longestTalk": null})"));
    EXPECT_EQ(t.callsReceived, 10.0);
    EXPECT_EQ(t.callsAnswered, 8.0);
    EXPECT_EQ(t.callsMissed, std::nullopt);
    EXPECT_EQ(t.callsWaiting, 0.0);
    EXPECT_EQ(t.averageTalk, 61.5);
    EXPECT_EQ(t.longestTalk, 0.0);
    // With no members at all, the result must equal zero(), so the two have to be changed together
    // if a total is added.
    EXPECT_EQ(CC::reportTotalFromJson(obj("{}")), ReportTotalModel::zero());
}

} // namespace
