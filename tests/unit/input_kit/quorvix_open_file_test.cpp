/*
 * Checks which files QuorvixOpenFile::open hands to the launcher and which result it gives for the
 * others. The fixture writes real files into a temporary directory and installs a launcher that
 * only records the path, so no program is started. A file is judged by its name, by its content
 * and, for a link, by its target; a refusal must leave the record empty. The launcher and the
 * language table are both static state, so a test that changes one has to put it back.
 */
#include "utils/quorvix_open_file.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_es.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuorvixOpenFileTest : public ::testing::Test {
protected:
    // The launcher captures this and reads launcherAnswer when it is called, so a test can change
    // the answer after SetUp has run.
    void SetUp() override
    {
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return launcherAnswer;
        });
    }
    // Removes the launcher that captured this; it would otherwise outlive the fixture and write
    // into a destroyed object.
    void TearDown() override { QuorvixOpenFile::setLauncher({}); }

    // Creates the file with exactly these bytes and returns its full path. It is closed first, so
    // open() finds the whole content on disk. A failure to create it is reported with EXPECT_TRUE,
    // because the ASSERT macros cannot be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes, bool executable = false)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Adds the execute bits to the permissions already there, so the file stays readable.
        if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        return path;
    }

    // Deletes its files when the fixture is destroyed, so each test starts with an empty
    // directory.
    QTemporaryDir dir;
    // Local paths in the order they were launched; empty means the launcher was not called.
    std::vector<QString> opened;
    // What the launcher reports back; false plays a system where no application takes the file.
    bool launcherAnswer = true;
};

// Also used under a name without an extension, to show that PDF content alone does not get a file
// opened.
const QByteArray kPdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
const QByteArray kScript("#!/bin/sh\necho hello\n");

struct RefusedCase {
    const char* name;
    const char* fileName;
    QByteArray bytes;
};

class QuorvixOpenFileRefusedTest : public QuorvixOpenFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(QuorvixOpenFileRefusedTest, RefusesWithAClearMessage)
{
    const QString path = write(QString::fromUtf8(GetParam().fileName), GetParam().bytes);
    const auto result = QuorvixOpenFile::open(path);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->type, OpenResult::Type::permissionDenied);
    EXPECT_EQ(result->message, QStringLiteral("This type of file cannot be opened, for your security"));
    EXPECT_TRUE(opened.empty());
}

// Some rows are refused for the name whatever the content, such as "x" holding a PDF. Others have
// a name that would pass but content that does not fit: a script as invoice.pdf, a desktop entry
// as card.vcf. In the ELF row "\x7f" is a literal of its own because the E after it would be read
// as another hex digit, and the length 20 is given because the bytes contain zeros.
INSTANTIATE_TEST_SUITE_P(
    Files, QuorvixOpenFileRefusedTest,
    ::testing::Values(RefusedCase{"ShellScript", "x.sh", kScript},
                      RefusedCase{"DesktopEntry", "x.desktop", QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c id\n")},
                      RefusedCase{"NoExtension", "x", kPdf},
                      RefusedCase{"ExecutableExtension", "setup.exe", QByteArray("MZ")},
                      RefusedCase{"UpperCaseScript", "RUN.SH", kScript},
                      RefusedCase{"ScriptNamedAsPdf", "invoice.pdf", kScript},
                      RefusedCase{"ProgramNamedAsImage", "photo.jpg", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20)},
                      RefusedCase{"DesktopEntryNamedAsVcard", "card.vcf", QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c id\n")}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(QuorvixOpenFileTest, RefusalIsInTheCurrentLanguage)
{
    const StringsEs spanish;
    const StringsBase* saved = CustomLocalizationsDelegate::stringsBase;
    CustomLocalizationsDelegate::stringsBase = &spanish;
    const auto result = QuorvixOpenFile::open(write(QStringLiteral("x.sh"), kScript));
    // Put back before the assertions: a failing ASSERT_TRUE returns at once and would leave the
    // static pointer aimed at the local table.
    CustomLocalizationsDelegate::stringsBase = saved;
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message, QStringLiteral("Por su seguridad, este tipo de archivo no se puede abrir"));
}

TEST_F(QuorvixOpenFileTest, LinkIsJudgedByItsTarget)
{
    const QString script = write(QStringLiteral("run.sh"), kScript, true);
    const QString link = dir.filePath(QStringLiteral("fax.pdf"));
    // The link's own name, fax.pdf, would be allowed, so a refusal can only come from looking at
    // run.sh behind it.
    ASSERT_TRUE(QFile::link(script, link));
    const auto result = QuorvixOpenFile::open(link);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->type, OpenResult::Type::permissionDenied);
    EXPECT_TRUE(opened.empty());
}

TEST_F(QuorvixOpenFileTest, OpensADocumentWithoutItsExecutableBit)
{
    // The upper-case extension and the blank in the name must not get in the way either.
    const QString path = write(QStringLiteral("Fax 2024.PDF"), kPdf, true);
    const auto result = QuorvixOpenFile::open(path);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->type, OpenResult::Type::done);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
    // A new QFile reads the permissions from disk as open() left them.
    const auto permissions = QFile(path).permissions();
    EXPECT_FALSE(permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

TEST_F(QuorvixOpenFileTest, MissingFileAndNoApplication)
{
    // The extension is an allowed one, so the answer comes from the missing file and not from its
    // name.
    auto missing = QuorvixOpenFile::open(dir.filePath(QStringLiteral("gone.pdf")));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->type, OpenResult::Type::fileNotFound);

    launcherAnswer = false;
    auto noApp = QuorvixOpenFile::open(write(QStringLiteral("voicemail.mp3"), QByteArray("ID3\x03\0\0\0\0\0\0", 10)));
    ASSERT_TRUE(noApp.has_value());
    EXPECT_EQ(noApp->type, OpenResult::Type::noAppToOpen);
}

// Only names are judged here, so no file or fixture is needed. The last extension of the last path
// part decides, in any case: "/dir.sh/a.PDF" passes, while "a.pdf.sh" does not.
TEST(QuorvixOpenFileNames, TypesOfTheMimeTableAreAllowed)
{
    for (const char* name : {"a.pdf", "a.jpeg", "a.jpg", "a.png", "a.vcf", "a.mp3", "a.wav", "a.m4a", "a.ogg", "a.mp4",
                             "a.mov", "a.webm", "a.3gp", "a.docx", "a.xlsx", "/dir.sh/a.PDF"})
        EXPECT_TRUE(QuorvixOpenFile::isAllowedName(QString::fromUtf8(name))) << name;
    for (const char* name : {"a.sh", "a.desktop", "a.py", "a.AppImage", "a.exe", "a.jar", "a.pdf.sh", "a.run", "a", ".pdf.sh"})
        EXPECT_FALSE(QuorvixOpenFile::isAllowedName(QString::fromUtf8(name))) << name;
}

} // namespace
