#include "fax_fakes.h"

#include "ui/fax/fax_attachment.h"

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

    void TearDown() override { bloc->dispose(); }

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
        bytes.append(QByteArray(size - bytes.size(), 'x'));
        return file(name, bytes);
    }
    QString png(const QString& name, QSize size, bool noise = false)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        if (noise) {
            auto* random = QRandomGenerator::global();
            for (int y = 0; y < size.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < size.width(); ++x) line[x] = random->generate() | 0xff000000u;
            }
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG", noise ? 100 : -1));
        return path;
    }
    QStringList attached() const
    {
        QStringList out;
        for (const FileSelectedModel& f : bloc->filesStream().value()) out << f.path;
        return out;
    }
    int state() const { return bloc->filesValidatorStream().hasValue() ? bloc->filesValidatorStream().value() : 1; }
    QString error() const { return bloc->errorMessageStream().valueOrNull().value_or(std::nullopt).value_or(QString()); }
};

}  // namespace

// What is attached when picked, and what is refused with which message.
TEST_F(FaxAttachmentsTest, TypeAndSizeAreCheckedWhenPicked)
{
    struct Case {
        const char* what;
        QString path;
        bool attached;
        int stateAfter;
        QString message;
    };
    const QString notReadable = QStringLiteral("Only PDF files and JPG, JPEG or PNG images that can be read can be attached");
    const QString tooLarge = QStringLiteral("The file is larger than 6 MB and was not attached");
    const std::vector<Case> cases{
        {"a PDF", pdf(QStringLiteral("a.pdf")), true, 1, QString()},
        {"a PDF of exactly 6 MiB", pdf(QStringLiteral("limit.PDF"), 6291456), true, 1, QString()},
        {"a PDF one byte over", pdf(QStringLiteral("over.pdf"), 6291457), false, 3, tooLarge},
        {"text named .pdf", file(QStringLiteral("fake.pdf"), "hello"), false, 1, notReadable},
        {"text named .png", file(QStringLiteral("fake.png"), "hello"), false, 1, notReadable},
        {"a Word file", file(QStringLiteral("letter.docx"), "PK\x03\x04"), false, 1, notReadable},
        {"a sound", file(QStringLiteral("song.mp3"), "ID3"), false, 1, notReadable},
        {"no such file", dir.filePath(QStringLiteral("gone.pdf")), false, 1, notReadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto local = std::make_shared<NewFaxBloC>(repo, logger);
        local->addFile(c.path);
        const QList<FileSelectedModel> files = local->filesStream().value();
        EXPECT_EQ(files.size(), c.attached ? 1 : 0);
        EXPECT_EQ(local->filesValidatorStream().hasValue() ? local->filesValidatorStream().value() : 1, c.stateAfter);
        EXPECT_EQ(local->errorMessageStream().valueOrNull().value_or(std::nullopt).value_or(QString()), c.message);
        local->dispose();
    }
}

// Six files at most: the sixth closes the add control, a seventh is not
// taken, removing one (by path: every entry of it) opens it again.
TEST_F(FaxAttachmentsTest, SixFilesAtMost)
{
    const QString same = pdf(QStringLiteral("same.pdf"));
    bloc->addFile(same);
    bloc->addFile(same);
    for (int n = 3; n <= 6; ++n) bloc->addFile(pdf(QStringLiteral("f%1.pdf").arg(n)));
    EXPECT_EQ(attached().size(), 6);
    EXPECT_EQ(state(), 3);
    bloc->addFile(pdf(QStringLiteral("seventh.pdf")));
    EXPECT_EQ(attached().size(), 6);
    bloc->validateFiles();
    EXPECT_EQ(state(), 3);
    bloc->removeAttachedFile(same);
    EXPECT_EQ(attached().size(), 4);
    EXPECT_EQ(state(), 1);
    // A file too large closes the control until Send checks the files again.
    bloc->addFile(pdf(QStringLiteral("big.pdf"), 7 * 1024 * 1024));
    EXPECT_EQ(state(), 3);
    bloc->addFile(pdf(QStringLiteral("after.pdf")));
    EXPECT_EQ(attached().size(), 4);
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
    bloc->addFile(photo);
    bloc->addFile(pdf(QStringLiteral("doc.pdf")));
    const QStringList files = attached();
    ASSERT_EQ(files.size(), 3);
    EXPECT_NE(files[0], files[1]);
    for (const QString& copy : {files[0], files[1]}) {
        EXPECT_TRUE(copy.endsWith(QStringLiteral(".jpg")));
        EXPECT_NE(copy, photo);
        QImageReader reader(copy);
        EXPECT_EQ(QByteArray(reader.format()), QByteArray("jpeg"));
        EXPECT_EQ(reader.size().width(), 826);
        EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    EXPECT_TRUE(QFileInfo::exists(photo));
    bloc->removeAttachedFile(files[1]);
    EXPECT_FALSE(QFileInfo::exists(files[1]));

    NewFaxModel fax;
    fax.faxDestination = QStringLiteral("13055550101");
    bloc->sendNewFax(fax);
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends[0].fax.files, (QStringList{files[0], files[2]}));
    repo->sends[0].answer(Result<bool>::error(AppError(QStringLiteral("No network connection"))));
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    EXPECT_EQ(error(), QStringLiteral("No network connection"));

    bloc->sendNewFax(fax);
    repo->sends[1].answer(Result<bool>::success(true));
    EXPECT_EQ(bloc->sendFaxStream().valueOrNull(), QStringLiteral("13055550101"));
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(QFileInfo::exists(files[2]));
    EXPECT_TRUE(bloc->preparedFiles().isEmpty());
}

// A large image is shrunk before it is prepared; a copy left when the form
// closes without sending is removed with it.
TEST_F(FaxAttachmentsTest, ALargeImageIsShrunkAndCopiesGoWithTheForm)
{
    const QString big = png(QStringLiteral("big.png"), QSize(1800, 1200), true);
    ASSERT_GT(QFileInfo(big).size(), 6291456);
    QString copy;
    {
        auto local = std::make_shared<NewFaxBloC>(repo, logger);
        local->addFile(big);
        ASSERT_EQ(local->filesStream().value().size(), 1);
        copy = local->filesStream().value().first().path;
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
    EXPECT_TRUE(bloc->isLoading());
    repo->sends[0].answer(Result<bool>::success(false));
    EXPECT_FALSE(bloc->sendFaxStream().hasValue());
    EXPECT_EQ(error(), QStringLiteral("The fax service did not confirm the fax. Check the Sent list before sending it again"));
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_EQ(attached().size(), 1);
}
