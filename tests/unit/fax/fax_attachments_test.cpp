/*
 * Checks which files a new fax accepts, how images are prepared for it and when the prepared
 * copies disappear. A file passes a check of extension, content and size on picking; an image is
 * then replaced by a JPEG copy, so the attached path differs from the picked one. Sending hands
 * the attached paths to a repository that holds the request until the test answers it. Copies live
 * until their entry is removed, the send succeeds or the form is disposed, and every form made
 * here is disposed to release them.
 */
#include "fax_fakes.h"

#include "support/zip_bytes.h"
#include "ui/fax/fax_attachment.h"
#include "utils/image_util.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FaxAttachmentsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<HeldFaxRepository> repo = std::make_shared<HeldFaxRepository>();
    std::shared_ptr<SilentLogger> logger = std::make_shared<SilentLogger>();
    std::shared_ptr<NewFaxBloC> bloc = std::make_shared<NewFaxBloC>(repo, logger);

    // Disposing removes the copies a test leaves attached.
    void TearDown() override { bloc->dispose(); }

    // Returns the path once the content is on disk, since the local file object closes on leaving.
    // The check does not abort, because the aborting form cannot be used in a function that
    // returns a value.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QString pdf(const QString& name, qint64 size = 1000)
    {
        QByteArray bytes("%PDF-1.4\n");
        // Pads after the nine bytes of the header, so the default of 1000 takes 991 and the file
        // has exactly the requested size, which must be at least nine.
        bytes.append(QByteArray(size - bytes.size(), 'x'));
        return file(name, bytes);
    }
    QString png(const QString& name, QSize size, bool noise = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Random pixels hardly compress, which is how a test gets a PNG beyond the size limit.
        if (noise) {
            auto* random = QRandomGenerator::global();
            for (int y = 0; y < size.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                // The format has an unused top byte that Qt expects to be 0xff.
                for (int x = 0; x < size.width(); ++x) line[x] = random->generate() | 0xff000000u;
            }
        }
        const QString path = dir.filePath(name);
        // For PNG, quality 100 means the least compression, and -1 leaves the choice to Qt.
        EXPECT_TRUE(image.save(path, "PNG", noise ? 100 : -1));
        return path;
    }
    // Lists the paths in the order they were attached; for an image this is the copy.
    QStringList attached() const
    {
        QStringList out;
        for (const FileSelectedModel& f : bloc->filesStream().value()) out << f.path;
        return out;
    }
    // Before the first event the add control counts as open, which is 1; 3 means closed.
    int state() const { return bloc->filesValidatorStream().hasValue() ? bloc->filesValidatorStream().value() : 1; }
    // The outer fallback covers a stream without an event, the inner one an event that carries no
    // message.
    QString error() const { return bloc->errorMessageStream().valueOrNull().value_or(std::nullopt).value_or(QString()); }
};

}  // namespace

// What is attached when picked (each kind the form's hint names, checked by
// its content, the extension in either case), and what is refused with
// which message. The caption names the picked file.
TEST_F(FaxAttachmentsTest, TypeAndSizeAreCheckedWhenPicked)
{
    struct Case {
        const char* what;
        QString path;
        bool attached;
        int stateAfter;
        QString message;
    };
    const QString notAccepted = QStringLiteral(
        "This file cannot be faxed: attach a readable PDF, TIF, TIFF, JPG, JPEG, PNG, DOC, DOCX, XLS or XLSX document");
    const QString tooLarge = QStringLiteral("The file is larger than 6 MB and was not attached");
    // Eight signature bytes and 504 zeros make 512 bytes. The same content serves for the .doc and
    // the .xls row, so what is checked there is the shared container.
    const QByteArray compound("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + QByteArray(504, '\0'));
    const QByteArray word = ZipBytes::wordDocument(QStringLiteral("Dear Ana"));
    const QByteArray sheet = ZipBytes::workbook();
    // A well-formed archive without an office document, so being a ZIP file is not enough for
    // .docx.
    const QByteArray bareZip = ZipBytes::stored({{QStringLiteral("notes.txt"), "hello"}});
    // Files are written while the table is built. The limit is 6 x 1024 x 1024 = 6291456 bytes and
    // is itself allowed; one byte more gives state 3 and the size message. A refused kind leaves
    // state 1, so the user can pick another file at once.
    const std::vector<Case> cases{
        {"a PDF", pdf(QStringLiteral("a.pdf")), true, 1, QString()},
        {"a PDF of exactly 6 MiB", pdf(QStringLiteral("limit.PDF"), 6291456), true, 1, QString()},
        {"a PDF one byte over", pdf(QStringLiteral("over.pdf"), 6291457), false, 3, tooLarge},
        {"a TIFF, Intel order", file(QStringLiteral("scan.tif"), QByteArray("II*\0", 4) + QByteArray(60, '\0')), true,
         1, QString()},
        {"a TIFF, Motorola order", file(QStringLiteral("scan.TIFF"), QByteArray("MM\0*", 4) + QByteArray(60, '\0')),
         true, 1, QString()},
        {"a PNG", png(QStringLiteral("photo.PNG"), QSize(40, 30)), true, 1, QString()},
        {"a Word 97 document", file(QStringLiteral("letter.doc"), compound), true, 1, QString()},
        {"an Excel 97 workbook", file(QStringLiteral("sums.XLS"), compound), true, 1, QString()},
        {"a Word document", file(QStringLiteral("letter.docx"), word), true, 1, QString()},
        {"a Word document, upper case", file(QStringLiteral("LETTER.DOCX"), word), true, 1, QString()},
        {"an Excel workbook", file(QStringLiteral("sums.xlsx"), sheet), true, 1, QString()},
        {"text named .pdf", file(QStringLiteral("fake.pdf"), "hello"), false, 1, notAccepted},
        {"text named .png", file(QStringLiteral("fake.png"), "hello"), false, 1, notAccepted},
        {"a PDF named .jpg", pdf(QStringLiteral("fake.jpg")), false, 1, notAccepted},
        {"text named .tif", file(QStringLiteral("fake.tif"), "hello there"), false, 1, notAccepted},
        {"text named .doc", file(QStringLiteral("fake.doc"), "hello there"), false, 1, notAccepted},
        {"a PDF named .xls", pdf(QStringLiteral("fake.xls")), false, 1, notAccepted},
        {"a ZIP header only, named .docx", file(QStringLiteral("letter2.docx"), "PK\x03\x04"), false, 1, notAccepted},
        {"a ZIP without the document, named .docx", file(QStringLiteral("notes.docx"), bareZip), false, 1,
         notAccepted},
        {"a workbook named .docx", file(QStringLiteral("sums.docx"), sheet), false, 1, notAccepted},
        {"a Word document named .xlsx", file(QStringLiteral("letter.xlsx"), word), false, 1, notAccepted},
        {"a sound", file(QStringLiteral("song.mp3"), "ID3\x04\0\0\0\0\0\0"), false, 1, notAccepted},
        {"no extension", pdf(QStringLiteral("contract")), false, 1, notAccepted},
        {"no such file", dir.filePath(QStringLiteral("gone.pdf")), false, 1, notAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own form, so counts, state and message do not carry over.
        auto local = std::make_shared<NewFaxBloC>(repo, logger);
        local->addFile(c.path);
        const QList<FileSelectedModel> files = local->filesStream().value();
        EXPECT_EQ(files.size(), c.attached ? 1 : 0);
        EXPECT_EQ(local->filesValidatorStream().hasValue() ? local->filesValidatorStream().value() : 1, c.stateAfter);
        EXPECT_EQ(local->errorMessageStream().valueOrNull().value_or(std::nullopt).value_or(QString()), c.message);
        if (!files.isEmpty()) {
            // The attached path of an image is that of its copy, so the form must remember the
            // name of the picked file for the caption.
            EXPECT_EQ(local->pickedName(files.first().path), QFileInfo(c.path).fileName());
        }
        local->dispose();
    }
}

// The dialog offers what the form's hint names, in both cases, and nothing
// else (no sounds).
TEST(FaxAttachmentRule, TheDialogOffersTheFaxDocuments)
{
    // Both cases are listed for each extension because patterns are matched case-sensitively on
    // some systems.
    EXPECT_EQ(FaxAttachment::nameFilter(),
              QStringLiteral("*.pdf *.PDF *.tif *.TIF *.tiff *.TIFF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG "
                             "*.doc *.DOC *.docx *.DOCX *.xls *.XLS *.xlsx *.XLSX"));
}

// Six files at most: the sixth closes the add control, a seventh is not
// taken, removing one (by path: every entry of it) opens it again.
TEST_F(FaxAttachmentsTest, SixFilesAtMost)
{
    const QString same = pdf(QStringLiteral("same.pdf"));
    // The same path may be attached twice and counts as two of the six.
    bloc->addFile(same);
    bloc->addFile(same);
    // Adds four files, for n from 3 to 6, to reach six.
    for (int n = 3; n <= 6; ++n) bloc->addFile(pdf(QStringLiteral("f%1.pdf").arg(n)));
    EXPECT_EQ(attached().size(), 6);
    EXPECT_EQ(state(), 3);
    bloc->addFile(pdf(QStringLiteral("seventh.pdf")));
    EXPECT_EQ(attached().size(), 6);
    // Checking again must not open the control while six files are still attached.
    bloc->validateFiles();
    EXPECT_EQ(state(), 3);
    bloc->removeAttachedFile(same);
    // Removing by path takes both entries of the same file: 6 - 2 = 4.
    EXPECT_EQ(attached().size(), 4);
    EXPECT_EQ(state(), 1);
    // A file too large closes the control until Send checks the files again.
    bloc->addFile(pdf(QStringLiteral("big.pdf"), 7 * 1024 * 1024));
    EXPECT_EQ(state(), 3);
    // This file would be acceptable by itself, but nothing is taken while the control is closed.
    bloc->addFile(pdf(QStringLiteral("after.pdf")));
    EXPECT_EQ(attached().size(), 4);
    // Looks at the attached files only. The large one was never attached, so four remain and the
    // control opens.
    bloc->validateFiles();
    EXPECT_EQ(state(), 1);
}

// Images are sent as JPEG copies 826 wide, each under a name of its own,
// readable by the owner only; a copy goes when its entry is removed, and
// all go once the fax was sent (not when the send failed).
TEST_F(FaxAttachmentsTest, ImagesArePreparedPrivatelyAndRemovedAfterTheSend)
{
    const QString photo = png(QStringLiteral("scan.png"), QSize(1200, 900));
    bloc->addFile(photo);
    // Picking one photo twice must give two copies, or removing one entry would delete the file
    // the other still needs.
    bloc->addFile(photo);
    bloc->addFile(pdf(QStringLiteral("doc.pdf")));
    const QStringList files = attached();
    ASSERT_EQ(files.size(), 3);
    EXPECT_NE(files[0], files[1]);
    for (const QString& copy : {files[0], files[1]}) {
        EXPECT_TRUE(copy.endsWith(QStringLiteral(".jpg")));
        // In the account's own folder of prepared copies (a move into the
        // system's temporary folder fails where that is another mount).
        EXPECT_TRUE(ImageUtil::isPrepared(copy)) << qPrintable(copy);
        EXPECT_NE(copy, photo);
        QImageReader reader(copy);
        EXPECT_EQ(QByteArray(reader.format()), QByteArray("jpeg"));
        EXPECT_EQ(reader.size().width(), 826);
        EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    // Only the copy is worked on; the picked photo stays where it was.
    EXPECT_TRUE(QFileInfo::exists(photo));
    bloc->removeAttachedFile(files[1]);
    EXPECT_FALSE(QFileInfo::exists(files[1]));
    // Each copy sits in a folder of its own, which has to go with it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(files[1]).absolutePath()));

    NewFaxModel fax;
    fax.faxDestination = QStringLiteral("13055550101");
    bloc->sendNewFax(fax);
    ASSERT_EQ(repo->sends.size(), 1u);
    // The form fills in the files itself, in the attached order. Entry 1 was removed, so the first
    // copy and the PDF remain, the latter under its picked path.
    EXPECT_EQ(repo->sends[0].fax.files, (QStringList{files[0], files[2]}));
    repo->sends[0].answer(Result<bool>::error(AppError(QStringLiteral("No network connection"))));
    // After a failed send the copy must still be there, because the next attempt sends the same
    // path.
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    EXPECT_EQ(error(), QStringLiteral("No network connection"));

    bloc->sendNewFax(fax);
    repo->sends[1].answer(Result<bool>::success(true));
    // Success is announced with the destination number.
    EXPECT_EQ(bloc->sendFaxStream().valueOrNull(), QStringLiteral("13055550101"));
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(files[0]).absolutePath()));
    // The PDF is the user's own file and not a copy, so the clean-up must leave it alone.
    EXPECT_TRUE(QFileInfo::exists(files[2]));
    EXPECT_TRUE(bloc->preparedFiles().isEmpty());
}

// A large image is shrunk before it is prepared; a copy left when the form
// closes without sending is removed with it.
TEST_F(FaxAttachmentsTest, ALargeImageIsShrunkAndCopiesGoWithTheForm)
{
    const QString big = png(QStringLiteral("big.png"), QSize(1800, 1200), true);
    // Guards the premise: with a smaller image the shrinking would not be tested at all. At three
    // bytes a pixel, 1800 x 1200 comes to 6480000 bytes.
    ASSERT_GT(QFileInfo(big).size(), 6291456);
    QString copy;
    {
        auto local = std::make_shared<NewFaxBloC>(repo, logger);
        local->addFile(big);
        ASSERT_EQ(local->filesStream().value().size(), 1);
        copy = local->filesStream().value().first().path;
        // The picked file is over the limit, so the limit is applied to the copy and not used to
        // refuse the image.
        EXPECT_LE(QFileInfo(copy).size(), 6291456);
        EXPECT_EQ(QImageReader(copy).size().width(), 826);
        local->dispose();
    }
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// An answer other than "created" is not reported as a fax on its way.
TEST_F(FaxAttachmentsTest, AnUnconfirmedSendIsAFailure)
{
    bloc->addFile(pdf(QStringLiteral("doc.pdf")));
    NewFaxModel fax;
    fax.faxDestination = QStringLiteral("13055550101");
    bloc->sendNewFax(fax);
    // The repository holds the answer back, so the state between sending and answering can be
    // seen.
    EXPECT_TRUE(bloc->isLoading());
    // The request itself succeeded but its value is false, which has to be told apart from both an
    // error and a created fax.
    repo->sends[0].answer(Result<bool>::success(false));
    EXPECT_FALSE(bloc->sendFaxStream().hasValue());
    EXPECT_EQ(error(), QStringLiteral("The fax service did not confirm the fax. Check the Sent list before sending it again"));
    EXPECT_FALSE(bloc->isLoading());
    // The file stays attached, so the user can send again without picking it anew.
    EXPECT_EQ(attached().size(), 1);
}
