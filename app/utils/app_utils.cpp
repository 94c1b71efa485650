/*
 * Converts and checks phone numbers, shortens and capitalizes text, maps between file names, MIME
 * types and extensions, and supplies device facts. checkValidUSAPhoneNumber() is the gate for both
 * phone formatters, which hand back unchanged what it rejects. The two MIME lookups walk ordered
 * tables in which the first match wins. deviceId() reads the secure store and writes to it when no
 * usable identifier is found.
 */
#include "utils/app_utils.h"

#include "data/secure/secure_store.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>

#include <array>

const QString AppUtils::kDeviceIdKey = QStringLiteral("device_id");

namespace {

QString formatTen(const QString& digits)
{
    // Expects exactly ten digits: 2025550123 becomes (202) 555-0123. With more, the surplus would
    // end up in the last group.
    return QStringLiteral("(%1) %2-%3").arg(digits.left(3), digits.mid(3, 3), digits.mid(6));
}

bool isValidDeviceId(const QString& id)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    return hex32.match(id).hasMatch();
}

}  // namespace

QMap<QString, QString> AppUtils::deviceAgent()
{
    return QMap<QString, QString>{{QStringLiteral("deviceType"), QStringLiteral("deviceType")},
                                  {QStringLiteral("deviceBrand"), QStringLiteral("deviceBrand")},
                                  {QStringLiteral("deviceModel"), QStringLiteral("deviceModel")}};
}

QString AppUtils::deviceId()
{
    SecureStore& store = SecureStore::instance();
    // A stored value of the wrong shape is treated like a missing one and replaced by a new
    // identifier.
    if (const std::optional<QString> stored = store.read(kDeviceIdKey); stored && isValidDeviceId(*stored))
        return *stored;
    std::array<quint32, 4> words{};
    // Four 32-bit words from the system's random source make 128 random bits.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString id;
    // Zero padding to eight digits per word gives the 32 digits isValidDeviceId() demands. Without
    // it a word such as 0x1f would add only "1f", and the shorter identifier would be rejected at
    // the next read.
    for (const quint32 w : words) id += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    // Kept in the cache even when the platform store refuses it.
    store.write(kDeviceIdKey, id);
    return id;
}

bool AppUtils::isTable()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QSize size = screen->size();
    // Compares squares, so no root is needed: 600 * 600 is 360000. A 480 x 360 screen gives 230400
    // + 129600, exactly the limit, and does not count. The 64-bit casts keep the products from
    // overflowing int.
    return static_cast<qint64>(size.width()) * size.width() + static_cast<qint64>(size.height()) * size.height() > 360000;
}

QString AppUtils::cleanPhoneNumber(const QString& text)
{
    QString out = text;
    for (const char c : {' ', '+', '-', '(', ')'}) out.remove(QLatin1Char(c));
    return out;
}

bool AppUtils::checkValidUSAPhoneNumber(const QString& text)
{
    // The form with separators: a space or hyphen must stand before the last seven digits and
    // between their two groups. (202) 555-0123 and +1 202-555-0123 match, 1-202-555-0123 does not.
    static const QRegularExpression a(QStringLiteral(R"(^(1|\+1\s)?((\d{3})|(\(\d{3}\)))?(\s|-)\d{3}(\s|-)\d{4}$)"),
                                      QRegularExpression::DontCaptureOption);
    static const QRegularExpression b(QStringLiteral(R"((^(1)|(\+1)|^(\+1\s))?((\d{3})|(\(\d{3}\)))?\d{7}$)"),
                                      QRegularExpression::DontCaptureOption);
    // `$` must mean the end of the text, not the end before a final newline.
    if (text.endsWith(QLatin1Char('\n'))) return false;
    return a.match(text).hasMatch() || b.match(text).hasMatch();
}

QString AppUtils::showPhoneNumberInFormat(const QString& text)
{
    if (!checkValidUSAPhoneNumber(text)) return text;
    QString digits = text;
    for (const char c : {'+', '-', '(', ')', ' '}) digits.remove(QLatin1Char(c));
    // Ten digits beginning with 1 are left as typed, since a North American area code never starts
    // with 1. A seven-digit number such as 5550123 also falls through to the unchanged text.
    if (digits.size() == 10 && !digits.startsWith(QLatin1Char('1'))) return formatTen(digits);
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1'))) return formatTen(digits.mid(1));
    return text;
}

QString AppUtils::completeUsPhoneNumber(const QString& text)
{
    if (!checkValidUSAPhoneNumber(text)) return text;
    const QString cleaned = cleanPhoneNumber(text);
    if (cleaned.size() == 11 && cleaned.startsWith(QLatin1Char('1'))) return QStringLiteral("+") + cleaned;
    // (202) 555-0123 is cleaned to ten digits and becomes +12025550123. Seven digits get no
    // country code, because the area code is unknown; they are returned cleaned.
    if (cleaned.size() == 10) return QStringLiteral("+1") + cleaned;
    return cleaned;
}

bool AppUtils::isPossiblePhoneNumber(const QString& text)
{
    static const QRegularExpression possible(QStringLiteral(R"(^\+?\d{7,15}$)"));
    QString stripped = text;
    // Separators are dropped wherever they stand: +1 (202) 555-0123 leaves eleven digits and
    // passes, 555-012 leaves six and fails.
    for (const char c : {' ', '+', '-', '(', ')'}) stripped.remove(QLatin1Char(c));
    if (stripped.endsWith(QLatin1Char('\n'))) return false;
    return possible.match(stripped).hasMatch();
}

QString AppUtils::capitalizeEachWord(const QString& text)
{
    if (text.isEmpty()) return text;
    // Splitting keeps an empty piece for each extra space, so join() restores runs of spaces
    // exactly. Other white space does not start a new word.
    QStringList pieces = text.split(QLatin1Char(' '));
    for (QString& piece : pieces) {
        if (piece.isEmpty()) continue;
        piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

QString AppUtils::runeSubstring(const QString& text)
{
    // A character outside the basic plane takes two UTF-16 units but one code point, so counting
    // here treats it as one: 20 emoji are kept whole although they fill 40 units.
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() < 20) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 20);
}

QString AppUtils::trunkString(const QString& text, int max, int cut)
{
    // The two limits are independent, and a text of exactly `max` units is already cut: "abcdef"
    // with max 6 and cut 3 gives "abc...".
    if (text.size() < max) return text;
    return text.left(cut) + QStringLiteral("...");
}

QString AppUtils::getMimeTypeByExtension(const QString& name)
{
    struct Row {
        std::initializer_list<const char*> needles;
        const char* type;
    };
    static const Row rows[] = {
        {{".3gp"}, "video/3gpp"},       {{".pdf"}, "application/pdf"}, {{".wav"}, "audio/wav"},
        {{".mp4"}, "video/mp4"},        {{".mp3"}, "application/octet-stream"},
        {{".vcf"}, "text/x-vcard"},     {{"ico"}, "image/x-icon"},     {{"tiff", "tif"}, "image/tiff"},
        {{"svg"}, "image/svg+xml"},     {{"webp"}, "image/webp"},      {{"bmp"}, "image/bmp"},
        {{"gif"}, "image/gif"},         {{"png"}, "image/png"},        {{"jpg", "jpeg"}, "image/jpeg"},
    };
    // A needle may occur anywhere in the name and its case counts, so the order of the rows
    // decides when several would match.
    for (const Row& row : rows)
        for (const char* needle : row.needles)
            if (name.contains(QLatin1String(needle), Qt::CaseSensitive)) return QLatin1String(row.type);
    return QString();
}

std::optional<QString> AppUtils::getExtByType(const QString& mimeType)
{
    static const std::pair<const char*, const char*> rows[] = {
        {"image", ".jpeg"},          {"vcard", ".vcf"},          {"application/pdf", ".pdf"},
        {"application/octet-stream", ".mp3"},                    {"audio/wav", ".wav"},
        {"audio/amr", ".amr"},       {"audio/mpeg", ".mp3"},     {"audio/mp3", ".mp3"},
        {"audio/mp4", ".m4a"},       {"audio/aac", ".m4a"},      {"audio/m4a", ".m4a"},
        {"audio/ogg", ".ogg"},       {"audio/3gpp", ".3gp"},     {"video/mp4", ".mp4"},
        {"video/3gpp", ".3gp"},      {"video/quicktime", ".mov"}, {"video/mpeg", ".mpeg"},
        {"video/webm", ".webm"},
    };
    const QString type = mimeType.toLower();
    // Matching part of the type lets parameters through: "audio/ogg; codecs=opus" gives .ogg. The
    // "image" row comes first and gives .jpeg for every image type.
    for (const auto& [needle, ext] : rows)
        if (type.contains(QLatin1String(needle))) return QString::fromLatin1(ext);
    // Audio and video types outside the table get an extension from their subtype: "audio/x-flac;
    // rate=44100" is cut to "audio/x-flac", loses "x-" and gives .flac. Removing everything but
    // letters and digits keeps path characters out of the extension.
    const QString base = type.section(QLatin1Char(';'), 0, 0).trimmed();
    if (base.startsWith(QLatin1String("audio/")) || base.startsWith(QLatin1String("video/"))) {
        QString sub = base.section(QLatin1Char('/'), 1);
        sub.remove(QStringLiteral("x-"));
        static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
        sub.remove(other);
        if (!sub.isEmpty()) return QStringLiteral(".") + sub;
    }
    return std::nullopt;
}
