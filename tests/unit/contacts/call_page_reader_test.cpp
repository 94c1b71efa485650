/*
 * Holds a direct reader of call pages to the results of a slower reference that goes through a
 * JSON document. Every body is read by the reference and by CallPageReader::read, and the table
 * bodies also by CallApiImpl::readCallPage, whose calls or error text must match the reference. A
 * table row states as well whether the direct reader takes the body or returns no value, so a
 * change in what it accepts shows up even when the final calls stay right. The last two tests
 * cover bodies the table cannot spell easily: a lone surrogate in the decoded text, and long pages
 * produced by Qt's JSON writer.
 */
#include "data/api/call_api_impl.h"
#include "data/converters/call_converter.h"
#include "data/converters/call_page_reader.h"
#include "support/call_page_compare.h"
#include "utils/local_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A call item with the members every call needs, then `members`.
std::string item(const std::string& members = "")
{
    // The object is left open here so that more members can follow. They land after the required
    // ones, so naming a required member again makes a repeated member, not a replacement; rows
    // that need one absent or null write the whole object out.
    std::string s = R"({"xmlCdrUuid":"cdr-1","startStamp":"2024-05-02T16:00:00Z","callerIdNumber":"2015550101",)"
                    R"("missedCall":false,"disa":false)";
    // The comma is added only with something after it. Otherwise item() would end in `false,}`,
    // which is not JSON, and the plain pages in the table would no longer be valid.
    if (!members.empty()) s += "," + members;
    return s + "}";
}

std::string page(const std::string& items)
{
    // The items are pasted in unchecked and bring their own commas. The rows for a trailing comma,
    // a missing comma and a call that is not an object depend on this.
    return R"({"items":[)" + items + "]}";
}

// Every member equal, the dates of the same kind and offset, the duration of
// the same sign, and the same cache text.
void expectSameCalls(const QList<std::optional<Call>>& got, const QList<std::optional<Call>>& want)
{
    // An ASSERT in a helper leaves only the helper, not the calling test. It is needed here
    // because the loop indexes `got` by the size of `want`.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        // Adds the index to failure messages, which would otherwise not tell which call of the
        // page differs.
        SCOPED_TRACE(i);
        // Once both sides agree on being present, testing `want` alone in the next line is enough
        // to dereference both.
        ASSERT_EQ(got[i].has_value(), want[i].has_value());
        if (!want[i]) continue;
        const char* difference = callDifference(*got[i], *want[i]);
        // A null pointer means the calls are equal. The text after the macro is evaluated only on
        // failure, so the null pointer is not streamed and the JSON of the two calls is not built
        // for equal ones.
        EXPECT_EQ(difference, nullptr) << difference << "\n"
                                       << CallConverter::callToJsonText(*got[i]).toStdString() << "\n"
                                       << CallConverter::callToJsonText(*want[i]).toStdString();
    }
}

struct PageCase {
    // Used as the test name suffix too, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QString body;
    // False does not mean that the page is bad. The expected result, calls or an error, still
    // comes from the document reader.
    bool direct;  // read without the general reader
};

// Found by googletest through the namespace of PageCase, so it must stay in the same one. Without
// it a failure would print the parameter as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

PageCase row(const char* name, const std::string& body, bool direct)
{
    // The text is decoded as UTF-8, so the bytes C3 A9 in a row become one character. The row with
    // a leading byte order mark skips this function and puts the mark in front after decoding.
    return {name, QString::fromStdString(body), direct};
}

class CallPageReading : public ::testing::TestWithParam<PageCase> {};

TEST_P(CallPageReading, GivesWhatTheDocumentReaderGives)
{
    const QString& body = GetParam().body;
    // An outcome has optional calls and an error text, so a page the reference refuses can still
    // be compared with the other route.
    const CallPageOutcome want = callPageOutcome([&] { return CallApiImpl::readCallPageThroughDocument(body); });

    // The two optionals differ in meaning. An empty outer one says the reader did not take the
    // page, while `{"items":[]}` gives a present but empty list. An empty inner one is a call
    // without usable data, such as one with no start, which keeps its place in the list.
    const std::optional<QList<std::optional<Call>>> direct = CallPageReader::read(body.toUtf8(), LocalClock());
    // EXPECT lets the comparisons below run even when the flag is wrong, so one run shows both the
    // route and the calls.
    EXPECT_EQ(direct.has_value(), GetParam().direct);
    // Depends on what the reader did, not on the flag, so a page taken unexpectedly is compared as
    // well.
    if (direct) {
        // The direct reader may decline a page, but it must not accept one that the reference
        // refuses.
        ASSERT_TRUE(want.calls) << "the document reader refuses it: " << want.error.toStdString();
        expectSameCalls(*direct, *want.calls);
    }

    // For rows marked false this is the only check of the calls. With a repeated caller name, for
    // instance, the direct reader gives nothing, yet this route must still return what the
    // reference does.
    const CallPageOutcome got = callPageOutcome([&] { return CallApiImpl::readCallPage(body); });
    // Comparing the error text makes a refused page report the same message by either route. The
    // check after it guards the dereference of `got.calls`.
    EXPECT_EQ(got.error, want.error);
    ASSERT_EQ(got.calls.has_value(), want.calls.has_value());
    if (want.calls) expectSameCalls(*got.calls, *want.calls);
}

// Fills the nested parts as well, with nulls inside the extension, the contact and one phone. The
// duration is text and agrees with the stamps: 16:00:00 to 16:01:30 is 90 seconds. The Truncated
// row cuts the page after 200 bytes, so the call must stay longer than that for the cut to fall
// inside it.
const std::string kFullCall = item(
    R"("direction":"outbound","callerIdName":"Ann O'Neil","callerDestination":"3055550100",)"
    R"("destinationNumber":"1001","endStamp":"2024-05-02T16:01:30Z","duration":"90",)"
    R"("recordPath":"/rec/1.mp3","recordName":"1.mp3",)"
    R"("extension":{"extension":"1001","extensionUuid":"e-1","destination":null},)"
    R"("contact":{"contactUuid":"k1","contactNameGiven":"Ann","contactNameFamily":"O'Neil","contactEmail":null,)"
    R"("phones":[{"contactPhoneUuid":"p","phoneLabel":"work","phoneNumber":"2015550101"},{"phoneNumber":null}]},)"
    R"("callBlock":{"callBlockUuid":"b","callBlockNumber":"2015550101","callBlockEnabled":"1",)"
    R"("dateAdded":"2024-04-30T09:00:00+00:00"})");

// A complete object, not a list of members like the argument of item(), because it is used as the
// value of `destination`.
const std::string kDestination =
    R"({"destinationUuid":"d-1","destinationNumber":"3055550100","destinationDescription":"Main",)"
    R"("destination_sms_reply":"on","domain":{"domainName":"acme","domainUuid":"dom-1","msgSize":"512"}})";

// The last argument of a row pins the route. False covers broken JSON, but also valid JSON that
// the direct reader declines, such as an escaped key or a duration of 12.5. Some rows sit on
// either side of a limit: a duration of 15 digits is read directly and one of 16 is not, and small
// nested lists are skipped while 40 levels are declined. When the reader learns a new form, its
// row changes to true and the comparison of calls starts to apply.
INSTANTIATE_TEST_SUITE_P(
    Table, CallPageReading,
    ::testing::Values(
        // Usual pages.
        row("FullCall", page(kFullCall), true),
        row("OnlyRequiredMembers", page(item()), true),
        row("EmptyList", R"({"items":[]})", true),
        row("SeveralCalls", page(kFullCall + "," + item() + "," + kFullCall), true),
        row("BlanksEverywhere", " \r\n\t{ \"items\" :\n[ \t" + item(R"("duration" : 5 , "contact" : { "phones" : [ ] } )") + " , " +
                                    item() + " ]\n}\n ",
            true),
        row("MembersInAnotherOrder",
            page(R"({"disa":true,"duration":"7","missedCall":true,"callerIdNumber":"1","xmlCdrUuid":"z",)"
                 R"("startStamp":"2024-01-01T00:00:00Z"})"),
            true),
        row("OtherMembersOfTheAnswer",
            R"({"total":10000,"page":1,"meta":{"a":[1,2.5,-3,true,false,null,"x",{}],"b":{}},"items":[)" + item() +
                R"(],"links":[null]})",
            true),
        row("UnknownMembersOfACall",
            page(item(R"("uuid2":"x","n":[[1,[2]],{"a":{"b":null}}],"f":-0.25,"z":0,"t":true,"s":"\u00e9\"")")),
            true),
        // Texts.
        row("Escapes", page(item(R"("callerIdName":"a\"b\\c\/d\be\ff\ng\rh\ti\u0041\u00e9\u0000z")")), true),
        row("SurrogatePairEscape", page(item(R"("callerIdName":"\ud83d\ude00 \uD83D\uDE00")")), true),
        row("LoneSurrogateEscapes", page(item(R"("callerIdName":"\ud800 x \udc00 \ude00\ud83d")")), true),
        row("UnicodeTexts", page(item("\"callerIdName\":\"Jos\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xEF\xBF\xBF "
                                      "\xEF\xBF\xBD \xEF\xBB\xBF\"")),
            true),
        row("ByteOrderMarkStartingATextIsDropped",
            page(item("\"callerIdName\":\"\xEF\xBB\xBF" "Ann\",\"recordName\":\"\xEF\xBB\xBF\",\"recordPath\":\"\xEF\xBB\xBF"
                      "\xEF\xBB\xBF\xC3\xA9\",\"direction\":\"\xEF\xBB\xBF\\tin\",\"callerDestination\":\"\\ufeffx\"")),
            true),
        row("EmptyTexts", page(item(R"("callerIdName":"","direction":"","recordPath":"")")), true),
        row("RawControlCharacterInAText", page(item("\"callerIdName\":\"a\tb\"")), false),
        row("UnknownEscape", page(item(R"("callerIdName":"a\xb")")), false),
        row("ShortUnicodeEscape", page(item(R"("callerIdName":"a\u12")")), false),
        row("EscapedKey", page(item(R"("caller\u0049dName":"x")")), false),
        // Null and absent members.
        row("NullOptionalMembers",
            page(item(R"("direction":null,"callerIdName":null,"callerDestination":null,"destinationNumber":null,)"
                      R"("endStamp":null,"duration":null,"contact":null,"recordPath":null,"recordName":null,)"
                      R"("callBlock":null,"extension":null)")),
            true),
        row("WithoutStartIsAnEmptyEntry",
            page(R"({"xmlCdrUuid":"a","callerIdNumber":"1","missedCall":false,"disa":false},)" + item()), true),
        row("NullStartIsAnEmptyEntry",
            page(R"({"xmlCdrUuid":"a","startStamp":null,"callerIdNumber":"1","missedCall":false,"disa":false})"), true),
        row("NullCallerNumberIsAnEmptyEntry",
            page(R"({"xmlCdrUuid":"a","startStamp":"2024-05-02","callerIdNumber":null,"missedCall":false,"disa":false})"),
            true),
        row("EmptyEntryWithWrongMembers", page(R"({"xmlCdrUuid":5,"callerIdNumber":"1","missedCall":"no"})"), false),
        row("EmptyObjectEntry", page("{}"), true),
        // Durations.
        row("DurationNumbers",
            page(item(R"("duration":42)") + "," + item(R"("duration":0)") + "," + item(R"("duration":-0)") + "," +
                 item(R"("duration":-17)") + "," + item(R"("duration":999999999999999)")),
            true),
        row("DurationTexts",
            page(item(R"("duration":" 42 ")") + "," + item(R"("duration":"4.5")") + "," + item(R"("duration":"-0")") +
                 "," + item(R"("duration":"abc")") + "," + item(R"("duration":"")") + "," +
                 item(R"("duration":"1e3")")),
            true),
        row("DurationOtherValues",
            page(item(R"("duration":true)") + "," + item(R"("duration":[1])") + "," + item(R"("duration":{"s":1})")),
            true),
        row("DurationFraction", page(item(R"("duration":12.5)")), false),
        row("DurationExponent", page(item(R"("duration":1e3)")), false),
        row("DurationManyDigits", page(item(R"("duration":1234567890123456)")), false),
        // Dates.
        row("DateForms",
            page(item(R"("endStamp":"2024-05-02T18:00:00+02:00")") + "," +
                 item(R"("endStamp":"2024-05-02 16:00:00")") + "," + item(R"("endStamp":"2024-05-02")") + "," +
                 item(R"("endStamp":"2024-05-02T16:00:00.250-05:00")") + "," +
                 item(R"("endStamp":"1969-12-31T23:59:59Z")") + "," + item(R"("endStamp":"2040-01-01T00:00:00Z")")),
            true),
        row("WallTimesAroundClockChanges",
            page(item(R"("endStamp":"2024-03-10T03:30:00")") + "," + item(R"("endStamp":"2024-11-03 01:30:00")") + "," +
                 item(R"("endStamp":"2024-11-03T01:30")") + "," + item(R"("endStamp":"2024-10-27T02:30:00")")),
            true),
        row("DateThatDoesNotParse", page(item(R"("endStamp":"yesterday")")), false),
        row("DateOfTheWrongType", page(item(R"("endStamp":20240502)")), false),
        // Members of the wrong type and missing required members.
        row("MissingUuid",
            page(R"({"startStamp":"2024-05-02T16:00:00Z","callerIdNumber":"1","missedCall":false,"disa":false})"), false),
        row("MissedCallAsText",
            page(R"({"xmlCdrUuid":"a","startStamp":"2024-05-02T16:00:00Z","callerIdNumber":"1","missedCall":"true",)"
                 R"("disa":false})"),
            false),
        row("NumberAsCallerName", page(item(R"("callerIdName":12)")), false),
        row("DirectionAsBool", page(item(R"("direction":false)")), false),
        row("ExtensionAsText", page(item(R"("extension":"1001")")), false),
        row("CallNotAnObject", page(item() + ",7"), false),
        // Nested parts.
        row("ExtensionWithDestination",
            page(item(R"("extension":{"extensionUuid":"e","extension":"1","destination":)" + kDestination +
                      R"(,"other":[1]})")),
            true),
        row("ExtensionWithoutUuid", page(item(R"("extension":{"extension":"1"})")), false),
        row("DestinationOfTheWrongType", page(item(R"("extension":{"extension":"1","extensionUuid":"e","destination":3})")),
            false),
        row("ContactForms",
            page(item(R"("contact":{"phones":null,"contactNameMiddle":"M","extra":{"x":[]}})") + "," +
                 item(R"("contact":{})") + "," +
                 item(R"("contact":{"phones":[{"phoneLabel":null,"phoneDescription":"d","x":1}]})")),
            true),
        row("ContactPhonesAsText", page(item(R"("contact":{"phones":"[{\"phoneNumber\":\"1\"}]"})")), false),
        row("ContactPhoneNotAnObject", page(item(R"("contact":{"phones":["1"]})")), false),
        row("ContactPhoneUuidOfTheWrongType", page(item(R"("contact":{"phones":[{"contactPhoneUuid":1}]})")), false),
        row("CallBlockForms",
            page(item(R"("callBlock":{"callBlockEnabled":true,"dateAdded":"bad"})") + "," +
                 item(R"("callBlock":{"callBlockEnabled":1,"dateAdded":1700000000})")),
            true),
        row("CallBlockOfTheWrongType", page(item(R"("callBlock":[])")), false),
        // Repeated members: the document reader keeps the last.
        row("RepeatedMember", page(item(R"("callerIdName":"a","callerIdName":"b")")), false),
        row("RepeatedItems", R"({"items":[],"items":[)" + item() + "]}", false),
        // Answers that are not such a page.
        row("NoItems", R"({"calls":[]})", false),
        row("NullItems", R"({"items":null})", false),
        row("ItemsNotAList", R"({"items":{}})", false),
        row("TopLevelList", "[" + item() + "]", false),
        row("Empty", "", false),
        PageCase{"ByteOrderMark", QChar(0xFEFF) + QString::fromStdString(page(item())), false},
        row("TrailingText", page(item()) + " x", false),
        row("TrailingComma", page(item() + ","), false),
        row("MissingComma", page(item() + item()), false),
        row("UnterminatedText", R"({"items":[{"xmlCdrUuid":"a)", false),
        row("Truncated", page(kFullCall).substr(0, 200), false),
        row("LeadingZero", page(item(R"("x":01)")), false),
        row("NumberOutOfRange", page(item(R"("x":1e400)")), false),
        row("DeepNesting", page(item(R"("x":)" + std::string(40, '[') + std::string(40, ']'))), false),
        row("BadLiteral", page(item(R"("x":nul)")), false)),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Texts that come from a decoded answer holding a lone surrogate: its UTF-8
// form is the same for both readers.
TEST(CallPageReadingOfText, ALoneSurrogateInTheAnswerIsReadAlike)
{
    // A lone surrogate has no valid UTF-8 form, so it cannot come through the std::string. An
    // underscore holds its place until the text is decoded. The replacement changes every
    // underscore in the body, so no other member may contain one.
    const QString body = QString::fromStdString(page(item(R"("callerIdName":"a_b")"))).replace(u'_', QChar(0xD800));
    const CallPageOutcome want = callPageOutcome([&] { return CallApiImpl::readCallPageThroughDocument(body); });
    ASSERT_TRUE(want.calls) << want.error.toStdString();
    const std::optional<QList<std::optional<Call>>> direct = CallPageReader::read(body.toUtf8(), LocalClock());
    // Declining is not accepted here, since the test would then say nothing about how the direct
    // reader treats the text.
    ASSERT_TRUE(direct);
    expectSameCalls(*direct, *want.calls);
}

// A page as the service's JSON writer writes it, compact and indented, with
// every shape of call and texts that need escapes.
TEST(CallPageReadingOfText, PagesWrittenByAJsonWriterAreReadAlike)
{
    QJsonArray items;
    // Being in UTC, the stamps are written with a Z and do not depend on the time zone of the
    // machine.
    const QDateTime newest(QDate(2024, 5, 2), QTime(16, 0), Qt::UTC);
    for (int n = 1; n <= 120; ++n) {
        // Steps back three days per call, so n = 120 starts 360 days before the newest date, on
        // 2023-05-08.
        const QDateTime start = newest.addSecs(-86400LL * 3 * n);  // across the clock changes of a year
        // The different divisors mix the shapes. Call 12 is outbound with a numeric duration,
        // while call 77 has a null end and a record path. QJsonValue() writes an explicit null, so
        // those members are present, not left out. The caller name holds quotes, a backslash and
        // control characters, which the writer has to escape.
        QJsonObject call{
            {"xmlCdrUuid", QStringLiteral("c%1").arg(n)},
            {"direction", n % 3 == 0 ? "outbound" : "inbound"},
            {"callerIdName", QStringLiteral("Caller \"%1\" \\ \u00e9\u4e2d \U0001F600 \x01\x1f").arg(n)},
            {"callerIdNumber", QString::number(2015550000LL + n)},
            {"startStamp", start.toString(Qt::ISODate)},
            {"endStamp", n % 11 == 0 ? QJsonValue() : QJsonValue(start.addSecs(n).toString(Qt::ISODate))},
            {"duration", n % 4 == 0 ? QJsonValue(n) : QJsonValue(QString::number(n))},
            {"missedCall", n % 5 == 0},
            {"recordPath", n % 7 == 0 ? QJsonValue(QStringLiteral("/rec/%1.mp3").arg(n)) : QJsonValue()},
            {"disa", n % 13 == 0},
        };
        // Odd calls have no extension member at all, which differs from the null members above.
        if (n % 2 == 0)
            call["extension"] = QJsonObject{{"extension", "1001"}, {"extensionUuid", "e1"}, {"destination", QJsonValue()}};
        // A multiple of four is even, so a contact here always comes together with an extension.
        if (n % 4 == 0)
            call["contact"] = QJsonObject{{"contactUuid", QStringLiteral("k%1").arg(n)},
                                          {"contactNameGiven", "given \u00f1"},
                                          {"phones", QJsonArray{QJsonObject{{"phoneLabel", "work"},
                                                                            {"phoneNumber", QString::number(n)}}}}};
        // Seven of the 120 calls, 17 to 119, lose their start after being built, so full calls and
        // calls without a start alternate within one page.
        if (n % 17 == 0) call.remove("startStamp");
        items.append(call);
    }
    // The indented form puts line breaks and spaces between the same tokens, so the reader's
    // handling of blanks is tried on the whole page.
    for (const QJsonDocument::JsonFormat format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
        const QString body = QString::fromUtf8(QJsonDocument(QJsonObject{{"items", items}}).toJson(format));
        const std::optional<QList<std::optional<Call>>> direct = CallPageReader::read(body.toUtf8(), LocalClock());
        // Both formats must be read directly. The format in the message tells which one failed,
        // and stopping here guards the dereference below.
        ASSERT_TRUE(direct) << format;
        // A reported index i belongs to the call with n = i + 1, as the loop counts from one.
        expectSameCalls(*direct, CallApiImpl::readCallPageThroughDocument(body));
    }
}

} // namespace
