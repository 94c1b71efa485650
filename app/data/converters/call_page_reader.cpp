#include "data/converters/call_page_reader.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_text_values.h"
#include "domain/exceptions/type_error.h"
#include "utils/local_clock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <string_view>

namespace {

// Thrown inside the reader for text it leaves to the general reader.
struct Unhandled {};

// Deeper values are left to the general reader (the page's own values nest
// four levels deep).
constexpr int kMaxDepth = 16;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A strict JSON scanner over UTF-8 text. Everything it does not read exactly
// as QJsonDocument does throws Unhandled.
class Scanner {
public:
    Scanner(const char* begin, const char* end) : p_(begin), end_(end) {}

    void skipBlanks()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // The next character that is not a blank, not consumed.
    char next()
    {
        skipBlanks();
        if (p_ == end_) throw Unhandled{};
        return *p_;
    }
    void expect(char c)
    {
        if (next() != c) throw Unhandled{};
        ++p_;
    }
    bool take(char c)
    {
        if (next() != c) return false;
        ++p_;
        return true;
    }
    bool atEnd()
    {
        skipBlanks();
        return p_ == end_;
    }

    // After "{": true while the object has another member; its key in `key`
    // (plain ASCII without escapes), the scanner at its value.
    bool member(bool& first, std::string_view& key)
    {
        if (take('}')) return false;
        if (first) first = false;
        else expect(',');
        key = plainKey();
        expect(':');
        return true;
    }
    // After "[": true while the array has another element.
    bool element(bool& first)
    {
        if (take(']')) return false;
        if (first) first = false;
        else expect(',');
        return true;
    }

    QString text()
    {
        if (next() != '"') throw Unhandled{};
        return decode(rawText());
    }
    std::optional<QString> optionalText()
    {
        if (takeNull()) return std::nullopt;
        return text();
    }
    bool boolean()
    {
        const char c = next();
        if (c == 't') {
            literal("true");
            return true;
        }
        if (c == 'f') {
            literal("false");
            return false;
        }
        throw Unhandled{};
    }
    bool takeNull()
    {
        if (next() != 'n') return false;
        literal("null");
        return true;
    }

    // A number. Whole numbers of up to 15 digits (exact as doubles, kept as
    // integers by the general parser) are given in `whole`; fractions of up
    // to 17 digits are checked only. Exponents and longer numbers (which the
    // general parser may refuse as out of range) are left to it.
    struct Number {
        bool isWhole = true;
        qint64 whole = 0;
    };
    Number number()
    {
        next();
        Number n;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !isDigit(*p_)) throw Unhandled{};
        if (*p_ == '0') {
            ++p_;
            if (p_ < end_ && isDigit(*p_)) throw Unhandled{};
        } else {
            int digits = 0;
            while (p_ < end_ && isDigit(*p_)) {
                if (++digits > 15) throw Unhandled{};
                n.whole = n.whole * 10 + (*p_++ - '0');
            }
        }
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            n.isWhole = false;
            int digits = 0;
            while (p_ < end_ && isDigit(*p_)) {
                ++digits;
                ++p_;
            }
            if (digits == 0 || digits > 17) throw Unhandled{};
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) throw Unhandled{};
        if (negative) n.whole = -n.whole;
        return n;
    }

    void skipValue(int depth)
    {
        switch (next()) {
        case '"': {
            const RawText t = rawText();
            if (!t.plain) decode(t);  // checks escapes and UTF-8
            return;
        }
        case '{': {
            if (depth >= kMaxDepth) throw Unhandled{};
            ++p_;
            bool first = true;
            std::string_view key;
            while (member(first, key)) skipValue(depth + 1);
            return;
        }
        case '[': {
            if (depth >= kMaxDepth) throw Unhandled{};
            ++p_;
            bool first = true;
            while (element(first)) skipValue(depth + 1);
            return;
        }
        case 't': literal("true"); return;
        case 'f': literal("false"); return;
        case 'n': literal("null"); return;
        default: number(); return;
        }
    }

    // The object at the scanner as QJsonDocument reads it on its own (for
    // the rare parts read by their own converters).
    QJsonObject objectThroughQt(int depth)
    {
        if (next() != '{') throw Unhandled{};
        const char* begin = p_;
        skipValue(depth);
        QJsonParseError error{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(begin, static_cast<qsizetype>(p_ - begin)), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) throw Unhandled{};
        return doc.object();
    }

private:
    struct RawText {
        const char* begin;
        const char* end;
        bool plain;    // ASCII without escapes
        bool escaped;  // holds an escape
    };

    // The bytes between the quotes of a text; the scanner after the closing
    // quote.
    RawText rawText()
    {
        ++p_;  // the opening quote, checked by the caller
        RawText t{p_, nullptr, true, false};
        for (;;) {
            if (p_ == end_) throw Unhandled{};
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) throw Unhandled{};
            if (c == '\\') {
                if (end_ - p_ < 2) throw Unhandled{};
                t.plain = false;
                t.escaped = true;
                p_ += 2;
                continue;
            }
            if (c >= 0x80) t.plain = false;
            ++p_;
        }
        t.end = p_++;
        return t;
    }

    // The characters of a text: JSON's escapes (each \u escape one UTF-16
    // unit, as QJsonDocument gives it, paired or not) and well-formed UTF-8.
    // Like QJsonDocument, a text without escapes loses one byte-order mark
    // (U+FEFF written as such) at its start.
    static QString decode(const RawText& t)
    {
        const auto size = static_cast<qsizetype>(t.end - t.begin);
        if (t.plain) return QString::fromLatin1(t.begin, size);
        QString out(size, Qt::Uninitialized);  // never more UTF-16 units than bytes
        char16_t* const start = reinterpret_cast<char16_t*>(out.data());
        char16_t* o = start;
        auto q = reinterpret_cast<const unsigned char*>(t.begin);
        const auto e = reinterpret_cast<const unsigned char*>(t.end);
        if (!t.escaped && e - q >= 3 && q[0] == 0xEF && q[1] == 0xBB && q[2] == 0xBF) q += 3;
        while (q < e) {
            const unsigned c = *q;
            if (c < 0x80) {
                if (c != '\\') {
                    *o++ = static_cast<char16_t>(c);
                    ++q;
                    continue;
                }
                const unsigned char escape = q[1];  // rawText saw it
                q += 2;
                switch (escape) {
                case '"': *o++ = u'"'; break;
                case '\\': *o++ = u'\\'; break;
                case '/': *o++ = u'/'; break;
                case 'b': *o++ = u'\b'; break;
                case 'f': *o++ = u'\f'; break;
                case 'n': *o++ = u'\n'; break;
                case 'r': *o++ = u'\r'; break;
                case 't': *o++ = u'\t'; break;
                case 'u': {
                    if (e - q < 4) throw Unhandled{};
                    unsigned unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(q[i]);
                        if (h < 0) throw Unhandled{};
                        unit = unit * 16 + static_cast<unsigned>(h);
                    }
                    q += 4;
                    *o++ = static_cast<char16_t>(unit);
                    break;
                }
                default: throw Unhandled{};
                }
                continue;
            }
            int length = 0;
            char32_t point = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
                point = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                point = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                point = c & 0x07;
            } else {
                throw Unhandled{};
            }
            if (e - q < length) throw Unhandled{};
            for (int i = 1; i < length; ++i) {
                if ((q[i] & 0xC0) != 0x80) throw Unhandled{};
                point = (point << 6) | (q[i] & 0x3F);
            }
            if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)))
                || (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
                throw Unhandled{};
            q += length;
            if (point >= 0x10000) {
                *o++ = QChar::highSurrogate(point);
                *o++ = QChar::lowSurrogate(point);
            } else {
                *o++ = static_cast<char16_t>(point);
            }
        }
        out.truncate(o - start);
        return out;
    }

    std::string_view plainKey()
    {
        if (next() != '"') throw Unhandled{};
        const RawText t = rawText();
        if (!t.plain) throw Unhandled{};
        return {t.begin, static_cast<size_t>(t.end - t.begin)};
    }

    void literal(std::string_view word)
    {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            throw Unhandled{};
        p_ += word.size();
    }

    const char* p_;
    const char* end_;
};

// Marks a member as seen; a repeated one is left to the general reader
// (which keeps the last).
void see(unsigned& seen, unsigned bit)
{
    if (seen & bit) throw Unhandled{};
    seen |= bit;
}

// Levels of the page: the answer 0, "items" 1, a call 2, its parts 3.
constexpr int kPartDepth = 3;

// The members of an extension, one bit each in `seen`.
namespace ExtensionMember {
constexpr unsigned kExtension = 1u << 0;
constexpr unsigned kExtensionUuid = 1u << 1;
constexpr unsigned kDestination = 1u << 2;
} // namespace ExtensionMember

// The members of a contact's phone, one bit each in `seen`.
namespace PhoneMember {
constexpr unsigned kPhoneNumber = 1u << 0;
constexpr unsigned kPhoneLabel = 1u << 1;
constexpr unsigned kContactPhoneUuid = 1u << 2;
constexpr unsigned kPhoneDescription = 1u << 3;
} // namespace PhoneMember

// The members of a contact, one bit each in `seen`.
namespace ContactMember {
constexpr unsigned kContactUuid = 1u << 0;
constexpr unsigned kContactNameGiven = 1u << 1;
constexpr unsigned kContactNameMiddle = 1u << 2;
constexpr unsigned kContactNameFamily = 1u << 3;
constexpr unsigned kContactEmail = 1u << 4;
constexpr unsigned kPhones = 1u << 5;
} // namespace ContactMember

// The members of a call, one bit each in `seen`.
namespace CallMember {
constexpr unsigned kDisa = 1u << 0;
constexpr unsigned kContact = 1u << 1;
constexpr unsigned kEndStamp = 1u << 2;
constexpr unsigned kDuration = 1u << 3;
constexpr unsigned kDirection = 1u << 4;
constexpr unsigned kExtension = 1u << 5;
constexpr unsigned kCallBlock = 1u << 6;
constexpr unsigned kXmlCdrUuid = 1u << 7;
constexpr unsigned kStartStamp = 1u << 8;
constexpr unsigned kMissedCall = 1u << 9;
constexpr unsigned kRecordPath = 1u << 10;
constexpr unsigned kRecordName = 1u << 11;
constexpr unsigned kCallerIdName = 1u << 12;
constexpr unsigned kCallerIdNumber = 1u << 13;
constexpr unsigned kCallerDestination = 1u << 14;
constexpr unsigned kDestinationNumber = 1u << 15;
} // namespace CallMember

Extension readExtension(Scanner& s)
{
    if (!s.take('{')) throw Unhandled{};
    Extension extension;
    unsigned seen = 0;
    bool first = true;
    std::string_view key;
    while (s.member(first, key)) {
        if (key == "extension") {
            see(seen, ExtensionMember::kExtension);
            extension.extension = s.text();
        } else if (key == "extensionUuid") {
            see(seen, ExtensionMember::kExtensionUuid);
            extension.extensionUuid = s.text();
        } else if (key == "destination") {
            see(seen, ExtensionMember::kDestination);
            if (!s.takeNull()) extension.destination = CallConverter::destinationFromJson(s.objectThroughQt(kPartDepth + 1));
        } else {
            s.skipValue(kPartDepth + 1);
        }
    }
    constexpr unsigned kRequired = ExtensionMember::kExtension | ExtensionMember::kExtensionUuid;
    if ((seen & kRequired) != kRequired) throw Unhandled{};
    extension.description = QStringLiteral("ext");
    return extension;
}

PhoneNumber readPhone(Scanner& s)
{
    if (!s.take('{')) throw Unhandled{};
    PhoneNumber phone;
    unsigned seen = 0;
    bool first = true;
    std::string_view key;
    while (s.member(first, key)) {
        if (key == "phoneNumber") {
            see(seen, PhoneMember::kPhoneNumber);
            phone.phoneNumber = s.optionalText().value_or(QString());
        } else if (key == "phoneLabel") {
            see(seen, PhoneMember::kPhoneLabel);
            phone.phoneLabel = s.optionalText();
        } else if (key == "contactPhoneUuid") {
            see(seen, PhoneMember::kContactPhoneUuid);
            s.optionalText();  // checked for its type, not kept
        } else if (key == "phoneDescription") {
            see(seen, PhoneMember::kPhoneDescription);
            s.optionalText();
        } else {
            s.skipValue(kPartDepth + 3);
        }
    }
    return phone;
}

QuorvixContact readContact(Scanner& s)
{
    if (!s.take('{')) throw Unhandled{};
    QuorvixContact contact;
    unsigned seen = 0;
    bool first = true;
    std::string_view key;
    while (s.member(first, key)) {
        if (key == "contactUuid") {
            see(seen, ContactMember::kContactUuid);
            contact.contactUuid = s.optionalText();
        } else if (key == "contactNameGiven") {
            see(seen, ContactMember::kContactNameGiven);
            contact.contactNameGiven = s.optionalText();
        } else if (key == "contactNameMiddle") {
            see(seen, ContactMember::kContactNameMiddle);
            contact.contactNameMiddle = s.optionalText();
        } else if (key == "contactNameFamily") {
            see(seen, ContactMember::kContactNameFamily);
            contact.contactNameFamily = s.optionalText();
        } else if (key == "contactEmail") {
            see(seen, ContactMember::kContactEmail);
            contact.contactEmail = s.optionalText();
        } else if (key == "phones") {
            see(seen, ContactMember::kPhones);
            if (s.takeNull()) continue;
            if (!s.take('[')) throw Unhandled{};  // a text holding the list is left to the general reader
            bool firstPhone = true;
            while (s.element(firstPhone)) contact.phones.append(readPhone(s));
        } else {
            s.skipValue(kPartDepth + 1);
        }
    }
    return contact;
}

std::optional<QDateTime> localDate(const std::optional<QString>& text, const LocalClock& clock)
{
    if (!text) return std::nullopt;
    const std::optional<QDateTime> date = JsonTextValues::parseIsoDateTime(*text, clock);
    if (!date) throw Unhandled{};
    return clock.toLocal(*date);
}

// Reads a call into `slot`, in place (a call is over a kilobyte); an empty
// entry leaves it empty.
void readCall(Scanner& s, const LocalClock& clock, std::optional<Call>& slot)
{
    if (!s.take('{')) throw Unhandled{};
    Call& call = slot.emplace();
    bool hasUuid = false;
    std::optional<QString> start;
    std::optional<QString> end;
    unsigned seen = 0;
    bool first = true;
    std::string_view key;
    while (s.member(first, key)) {
        switch (key.size()) {
        case 4:
            if (key == "disa") {
                see(seen, CallMember::kDisa);
                call.disa = s.boolean();
                continue;
            }
            break;
        case 7:
            if (key == "contact") {
                see(seen, CallMember::kContact);
                if (!s.takeNull()) call.contact = readContact(s);
                continue;
            }
            break;
        case 8:
            if (key == "endStamp") {
                see(seen, CallMember::kEndStamp);
                end = s.optionalText();
                continue;
            }
            if (key == "duration") {
                see(seen, CallMember::kDuration);
                const char c = s.next();
                if (c == '"') {
                    call.duration = JsonTextValues::parseReal(s.text()).value_or(-1);
                } else if (c == '-' || isDigit(c)) {
                    const Scanner::Number n = s.number();
                    if (!n.isWhole) throw Unhandled{};
                    call.duration = static_cast<double>(n.whole);
                } else {
                    s.skipValue(kPartDepth);  // null, a bool, a list or an object: no duration
                }
                continue;
            }
            break;
        case 9:
            if (key == "direction") {
                see(seen, CallMember::kDirection);
                call.direction = s.optionalText().value_or(QStringLiteral("undefined"));
                continue;
            }
            if (key == "extension") {
                see(seen, CallMember::kExtension);
                if (!s.takeNull()) call.extension = readExtension(s);
                continue;
            }
            if (key == "callBlock") {
                see(seen, CallMember::kCallBlock);
                if (!s.takeNull()) call.callBlock = CallConverter::blockNumberFromJson(s.objectThroughQt(kPartDepth));
                continue;
            }
            break;
        case 10:
            if (key == "xmlCdrUuid") {
                see(seen, CallMember::kXmlCdrUuid);
                call.xmlCdrUuid = s.text();
                hasUuid = true;
                continue;
            }
            if (key == "startStamp") {
                see(seen, CallMember::kStartStamp);
                start = s.optionalText();
                continue;
            }
            if (key == "missedCall") {
                see(seen, CallMember::kMissedCall);
                call.missedCall = s.boolean();
                continue;
            }
            if (key == "recordPath") {
                see(seen, CallMember::kRecordPath);
                call.recordPath = s.optionalText();
                continue;
            }
            if (key == "recordName") {
                see(seen, CallMember::kRecordName);
                call.recordName = s.optionalText();
                continue;
            }
            break;
        case 12:
            if (key == "callerIdName") {
                see(seen, CallMember::kCallerIdName);
                call.callerIdName = s.optionalText();
                continue;
            }
            break;
        case 14:
            if (key == "callerIdNumber") {
                see(seen, CallMember::kCallerIdNumber);
                call.callerIdNumber = s.optionalText();
                continue;
            }
            break;
        case 17:
            if (key == "callerDestination") {
                see(seen, CallMember::kCallerDestination);
                call.callerDestination = s.optionalText();
                continue;
            }
            if (key == "destinationNumber") {
                see(seen, CallMember::kDestinationNumber);
                call.destinationNumber = s.optionalText();
                continue;
            }
            break;
        default: break;
        }
        s.skipValue(kPartDepth);
    }
    // Without a start or a caller number the entry is empty, whatever the
    // rest holds.
    if (!start || !call.callerIdNumber) {
        slot.reset();
        return;
    }
    // A required member missing: the general reader raises its error.
    if (!hasUuid || !(seen & CallMember::kMissedCall) || !(seen & CallMember::kDisa)) throw Unhandled{};
    call.startStamp = localDate(start, clock);
    call.endStamp = localDate(end, clock);
}

} // namespace

std::optional<QList<std::optional<Call>>> CallPageReader::read(QByteArrayView utf8, const LocalClock& clock)
{
    try {
        Scanner s(utf8.data(), utf8.data() + utf8.size());
        if (!s.take('{')) return std::nullopt;
        QList<std::optional<Call>> calls;
        bool hasItems = false;
        bool first = true;
        std::string_view key;
        while (s.member(first, key)) {
            if (key != "items") {
                s.skipValue(1);
                continue;
            }
            if (hasItems || !s.take('[')) return std::nullopt;
            hasItems = true;
            calls.reserve(utf8.size() / 320);  // a usual call is 400 to 900 bytes
            bool firstCall = true;
            while (s.element(firstCall)) readCall(s, clock, calls.emplaceBack());
        }
        if (!hasItems || !s.atEnd()) return std::nullopt;
        return calls;
    } catch (const Unhandled&) {
        return std::nullopt;
    } catch (const TypeError&) {
        return std::nullopt;  // a nested part the general reader refuses with its own error
    }
}
