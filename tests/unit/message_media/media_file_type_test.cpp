/*
 * Checks that the extension of a saved file is chosen from a fixed list of MIME types, with .bin
 * for whatever is not on it, and that isKnown follows the same list.
 */
#include "ui/media_manager/media_file_type.h"

#include <gtest/gtest.h>

namespace {

struct SavedCase {
    const char* type;
    const char* extension;
};

class SavedExtension : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedExtension, ComesFromTheListNeverFromTheSendersText)
{
    EXPECT_EQ(MediaFileType::savedExtension(QString::fromUtf8(GetParam().type)), QString::fromLatin1(GetParam().extension))
        << GetParam().type;
}

INSTANTIATE_TEST_SUITE_P(
    MimeAllowList, SavedExtension,
    ::testing::Values(
        // Pictures: the picture tile's own name.
        SavedCase{"image/jpeg", ".jpeg"}, SavedCase{"image/png", ".jpeg"}, SavedCase{"image/gif", ".jpeg"},
        SavedCase{"image/webp", ".jpeg"}, SavedCase{"IMAGE/PNG", ".jpeg"}, SavedCase{"image/jpeg; name=a.exe", ".jpeg"},
        // Audio.
        SavedCase{"audio/mpeg", ".mp3"}, SavedCase{"audio/mp3", ".mp3"}, SavedCase{"audio/mp4", ".m4a"},
        SavedCase{"audio/x-m4a", ".m4a"}, SavedCase{"audio/wav", ".wav"}, SavedCase{"audio/x-wav", ".wav"},
        SavedCase{"audio/ogg", ".ogg"}, SavedCase{"audio/amr", ".amr"}, SavedCase{"audio/3gpp", ".3gp"},
        // Video.
        SavedCase{"video/mp4", ".mp4"}, SavedCase{"video/quicktime", ".mov"}, SavedCase{"video/webm", ".webm"},
        SavedCase{"video/mpeg", ".mpeg"}, SavedCase{"video/3gpp", ".3gp"},
        // Documents and cards.
        SavedCase{"application/pdf", ".pdf"}, SavedCase{"text/vcard", ".vcf"}, SavedCase{"text/x-vcard", ".vcf"},
        // Everything else is opaque: never the subtype's letters.
        SavedCase{"audio/x-desktop", ".bin"}, SavedCase{"audio/x-ms-wma", ".bin"}, SavedCase{"video/x-sh", ".bin"},
        SavedCase{"application/octet-stream", ".bin"}, SavedCase{"application/x-executable", ".bin"},
        SavedCase{"image/svg+xml", ".bin"}, SavedCase{"text/plain", ".bin"}, SavedCase{"text/html", ".bin"},
        SavedCase{"", ".bin"}, SavedCase{"application/pdf.desktop", ".bin"}, SavedCase{"xyz image/png", ".bin"}));

TEST(MediaFileTypeKnown, OnlyTheListIsKnown)
{
    EXPECT_TRUE(MediaFileType::isKnown(QStringLiteral("Application/PDF")));
    // Parameters are cut off here as they are for savedExtension; an empty type counts as unknown
    // and is not an error.
    EXPECT_TRUE(MediaFileType::isKnown(QStringLiteral("audio/ogg; codecs=opus")));
    EXPECT_FALSE(MediaFileType::isKnown(QStringLiteral("audio/x-desktop")));
    EXPECT_FALSE(MediaFileType::isKnown(QString()));
}

}  // namespace
