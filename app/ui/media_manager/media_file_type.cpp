/*
 * Maps a MIME type to the extension its file is saved under, using one fixed table. Both
 * savedExtension and isKnown first reduce the sender's text with baseType and then look it up, so
 * they agree on what is listed. The sender's text serves only as a key and never becomes part of
 * the result.
 */
#include "ui/media_manager/media_file_type.h"

#include <QHash>

namespace {

// Built on the first call and shared afterwards. Keys have to be lower case and without
// parameters, as baseType produces them; an entry written otherwise would never be found.
const QHash<QString, QString>& knownTypes()
{
    static const QHash<QString, QString> types = {
        // Pictures: decoded by content, so one name serves all four.
        {QStringLiteral("image/jpeg"), QStringLiteral(".jpeg")},
        {QStringLiteral("image/jpg"), QStringLiteral(".jpeg")},
        {QStringLiteral("image/pjpeg"), QStringLiteral(".jpeg")},
        {QStringLiteral("image/png"), QStringLiteral(".jpeg")},
        {QStringLiteral("image/gif"), QStringLiteral(".jpeg")},
        {QStringLiteral("image/webp"), QStringLiteral(".jpeg")},
        // Voice and audio clips.
        {QStringLiteral("audio/mpeg"), QStringLiteral(".mp3")},
        {QStringLiteral("audio/mp3"), QStringLiteral(".mp3")},
        {QStringLiteral("audio/mpeg3"), QStringLiteral(".mp3")},
        {QStringLiteral("audio/mp4"), QStringLiteral(".m4a")},
        {QStringLiteral("audio/m4a"), QStringLiteral(".m4a")},
        {QStringLiteral("audio/x-m4a"), QStringLiteral(".m4a")},
        {QStringLiteral("audio/aac"), QStringLiteral(".m4a")},
        {QStringLiteral("audio/wav"), QStringLiteral(".wav")},
        {QStringLiteral("audio/wave"), QStringLiteral(".wav")},
        {QStringLiteral("audio/x-wav"), QStringLiteral(".wav")},
        {QStringLiteral("audio/ogg"), QStringLiteral(".ogg")},
        {QStringLiteral("audio/amr"), QStringLiteral(".amr")},
        {QStringLiteral("audio/3gpp"), QStringLiteral(".3gp")},
        // Video clips.
        {QStringLiteral("video/mp4"), QStringLiteral(".mp4")},
        {QStringLiteral("video/quicktime"), QStringLiteral(".mov")},
        {QStringLiteral("video/webm"), QStringLiteral(".webm")},
        {QStringLiteral("video/mpeg"), QStringLiteral(".mpeg")},
        {QStringLiteral("video/3gpp"), QStringLiteral(".3gp")},
        // Documents and contact cards.
        {QStringLiteral("application/pdf"), QStringLiteral(".pdf")},
        {QStringLiteral("text/vcard"), QStringLiteral(".vcf")},
        {QStringLiteral("text/x-vcard"), QStringLiteral(".vcf")},
    };
    return types;
}

}  // namespace

QString MediaFileType::baseType(const QString& mimeType)
{
    // Cuts at the first semicolon before trimming, so " Audio/OGG ; codecs=opus" becomes
    // "audio/ogg". Empty text stays empty.
    return mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString MediaFileType::savedExtension(const QString& mimeType)
{
    // The second argument is what an unlisted type gets: "text/html" gives ".bin", while
    // "image/png; name=a" gives ".jpeg".
    return knownTypes().value(baseType(mimeType), QString::fromLatin1(kOpaqueExtension));
}

bool MediaFileType::isKnown(const QString& mimeType)
{
    // Asks the table itself rather than comparing extensions, so a type added to the table counts
    // as known at once.
    return knownTypes().contains(baseType(mimeType));
}
