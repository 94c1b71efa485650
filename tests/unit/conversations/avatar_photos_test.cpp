#include "support/loopback_https_server.h"
#include "support/png_test_file.h"
#include "support/time_scale.h"
#include "support/wait.h"
#include "ui/media_manager/picture_decoder.h"
#include "ui/message/avatar_photos_impl.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Served = LoopbackHttpsServer::Answer;
using Asked = LoopbackHttpsServer::Request;

// A picture of one colour in `format`.
QByteArray photoBytes(QSize size, QColor colour, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

Served served(const QByteArray& bytes)
{
    return Served{200, {{"Content-Type", "image/png"}}, bytes};
}

// The loader against a loopback HTTPS server trusted through the tests'
// authority; the server answers what `answer` says for each request.
class AvatarPhotosTest : public ::testing::Test {
protected:
    std::function<Served(const Asked&)> answer = [](const Asked&) { return served(photoBytes({80, 80}, Qt::red)); };
    std::unique_ptr<LoopbackHttpsServer> server;
    std::unique_ptr<AvatarPhotosImpl> photos;
    QStringList settled;
    Subscription settledSub;

    void SetUp() override
    {
        const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
        ASSERT_TRUE(trust.error.isEmpty()) << trust.error.toStdString();
        server = std::make_unique<LoopbackHttpsServer>(QHostAddress::LocalHost, trust.certificate, trust.key,
                                                       [this](const Asked& r) { return answer(r); });
        ASSERT_TRUE(server->listening());
        make(smallPictures());
    }
    // The fixture's bounds: small pictures; the deadline is the loader's own.
    static AvatarPhotosImpl::Limits smallPictures()
    {
        AvatarPhotosImpl::Limits limits;
        limits.maxBytes = 64 * 1024;
        return limits;
    }
    void make(AvatarPhotosImpl::Limits limits)
    {
        settledSub.cancel();
        const QSslConfiguration ssl = LoopbackHttpsTrust::shared().client;
        photos = std::make_unique<AvatarPhotosImpl>([ssl] { return ssl; }, AvatarPhotosImpl::NetworkFactory(), limits);
        settledSub = photos->settled([this](const QString& address) { settled << address; });
    }
    QString address(const QString& path) const { return server->origin() + path; }
    // Asks for `address` and waits until its fetch ends.
    QImage load(const QString& address, qreal dpr = 1.0)
    {
        const QImage first = photos->photo(address, dpr);
        if (!first.isNull()) return first;
        EXPECT_TRUE(waitUntil([&] { return settled.contains(address); })) << address.toStdString();
        return photos->photo(address, dpr);
    }
};

TEST_F(AvatarPhotosTest, APhotoIsFetchedOnceAndDecodedToTheAvatarSide)
{
    answer = [](const Asked&) { return served(photoBytes({400, 200}, QColor(0x2A9D8F))); };
    const QString a = address("/profile/a.png");
    // Every row showing it asks while it loads: one fetch.
    for (int row = 0; row < 20; ++row) EXPECT_TRUE(photos->photo(a, 2.0).isNull());
    EXPECT_EQ(photos->pending(), 1);
    ASSERT_TRUE(waitUntil([&] { return settled.contains(a); }));
    const QImage loaded = photos->photo(a, 2.0);
    ASSERT_FALSE(loaded.isNull());
    // 38 × the pixel ratio, square (the middle of a wide picture).
    EXPECT_EQ(loaded.size(), QSize(76, 76));
    EXPECT_EQ(loaded.pixelColor(38, 38), QColor(0x2A9D8F));
    for (int row = 0; row < 20; ++row) EXPECT_EQ(photos->photo(a, 2.0), loaded);
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(settled, QStringList{a});

    // Nothing of the service's session goes to the photo's host.
    const Asked& sent = server->requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/profile/a.png");
    EXPECT_FALSE(sent.headers.contains("authorization"));
    EXPECT_FALSE(sent.headers.contains("cookie"));

    // Another address is its own fetch.
    EXPECT_FALSE(load(address("/profile/b.png")).isNull());
    EXPECT_EQ(server->requests().size(), 2);
}

TEST_F(AvatarPhotosTest, OnlyHttpsAddressesAreFetched)
{
    const QString origin = server->origin();
    const QString plain = QString(origin).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const QStringList refused = {
        plain + "/a.png",
        "file:///etc/passwd",
        "file://" + origin.mid(8) + "/a.png",
        "qrc:/res/assets/images/sms_empty.png",
        ":/res/assets/images/sms_empty.png",
        "data:image/png;base64,iVBORw0KGgo=",
        "ftp://127.0.0.1/a.png",
        "javascript:alert(1)",
        plain + "/redirect?to=" + origin + "/a.png",  // "https://" inside, not its scheme
        "/profile/a.png",
        "//127.0.0.1/a.png",
        "https:a.png",
        "https:///a.png",
        "httpsx://127.0.0.1/a.png",
        " " + origin + "/a.png",
        "not an address",
    };
    for (const QString& a : refused) {
        SCOPED_TRACE(a.toStdString());
        EXPECT_TRUE(photos->photo(a, 1.0).isNull());
        EXPECT_EQ(photos->pending(), 0);
        EXPECT_FALSE(AvatarPhotosImpl::isFetchable(a));
    }
    // A photo asked after them and fetched: a connection any of them had
    // opened would have come before it.
    answer = [](const Asked&) { return served(photoBytes({80, 80}, Qt::red)); };
    EXPECT_FALSE(load(address("/profile/after.png")).isNull());
    EXPECT_EQ(server->connections(), 1);
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests().first().target, "/profile/after.png");
    // The scheme in capitals is still https.
    EXPECT_TRUE(AvatarPhotosImpl::isFetchable("HTTPS://127.0.0.1:1/a.png"));
}

TEST_F(AvatarPhotosTest, WhatCannotBeLoadedIsRememberedAndNotFetchedAgain)
{
    const LoopbackHttpsTrust& trust = LoopbackHttpsTrust::shared();
    LoopbackHttpsServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), trust.certificate, trust.key,
                                  [](const Asked&) { return served(photoBytes({80, 80}, Qt::red)); });
    ASSERT_TRUE(elsewhere.listening());
    const QByteArray photo = photoBytes({80, 80}, Qt::red);
    struct Case {
        const char* name;
        std::function<Served()> answer;
        bool waitsForTheDeadline = false;
    };
    const Case cases[] = {
        {"announced beyond the limit", [] { return Served{200, {{"Content-Length", "3000000"}}, {}, 0, true}; }},
        {"beyond the limit as it arrives", [] { return Served{200, {}, {}, 4 * 1024 * 1024}; }},
        {"a picture beyond the limit", [] { return served(photoBytes({300, 300}, Qt::red, "BMP")); }},
        {"no answer before the deadline", [] { return Served{200, {{"Content-Length", "5000"}}, "\x89PNG", 0, true}; },
         true},
        {"not found", [&] { return Served{404, {}, photo}; }},
        {"not a picture", [] { return Served{200, {{"Content-Type", "image/png"}}, "<html>no</html>"}; }},
        {"cut short", [&] { return Served{200, {{"Content-Length", "100000"}}, photo}; }},
        {"redirected to another origin", [&] { return Served{302, {{"Location", (elsewhere.origin() + "/a.png").toUtf8()}}, {}}; }},
        {"redirected to plain http",
         [&] { return Served{302, {{"Location", QString(server->origin()).replace("https:", "http:").toUtf8() + "/a.png"}}, {}}; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The deadline case waits for it: a short one there, the loader's
        // own elsewhere (a busy machine may take a while to connect).
        AvatarPhotosImpl::Limits bounds = smallPictures();
        if (c.waitsForTheDeadline) bounds.timeoutMs = scaledMs(1000);
        make(bounds);
        answer = [&](const Asked&) { return c.answer(); };
        const QString a = address(QStringLiteral("/profile/%1.png").arg(n++));
        const qsizetype before = server->requests().size();
        EXPECT_TRUE(load(a).isNull());
        EXPECT_EQ(server->requests().size(), before + 1);
        // Scrolling past it again and again sends nothing more.
        for (int pass = 0; pass < 10; ++pass) EXPECT_TRUE(photos->photo(a, 1.0).isNull());
        EXPECT_EQ(photos->pending(), 0);
        // Another address asked after them and settled: a fetch they had
        // started would have reached the server first.
        const QString after = address(QStringLiteral("/after/%1.png").arg(n));
        load(after);
        ASSERT_EQ(server->requests().size(), before + 2);
        EXPECT_EQ(server->requests().last().target, after.mid(server->origin().size()).toLatin1());
        EXPECT_EQ(settled.count(a), 1);
    }
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST_F(AvatarPhotosTest, AServerWithAnUntrustedCertificateGivesNoPhoto)
{
    // The client trusts the system's authorities only: not the tests' one.
    photos = std::make_unique<AvatarPhotosImpl>([] { return QSslConfiguration::defaultConfiguration(); });
    settledSub = photos->settled([this](const QString& address) { settled << address; });
    const QString a = address("/profile/a.png");
    EXPECT_TRUE(load(a).isNull());
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(AvatarPhotosTest, LoadedPhotosAreKeptUpToTheirBound)
{
    AvatarPhotosImpl::Limits limits;
    limits.maxPhotos = 3;
    make(limits);
    for (int n = 0; n < 5; ++n) ASSERT_FALSE(load(address(QStringLiteral("/p/%1.png").arg(n))).isNull());
    EXPECT_EQ(server->requests().size(), 5);
    // The latest three answer from memory; the first was let go.
    for (int n = 2; n < 5; ++n) EXPECT_FALSE(photos->photo(address(QStringLiteral("/p/%1.png").arg(n)), 1).isNull());
    EXPECT_TRUE(photos->photo(address("/p/0.png"), 1).isNull());
    EXPECT_EQ(photos->pending(), 1);
}

// A photo is decoded by the pictures' decoder (counted there), straight to
// the avatar's square: a flat 7000 x 7000 PNG with a palette (which Qt
// decodes whole before it scales) shows under an allocation limit far below
// its whole size. Only JPEG and PNG, told by their content, are photos: a
// BMP, which Qt reads, is not.
TEST_F(AvatarPhotosTest, PhotosAreDecodedByThePictureDecoderStraightToTheSquare)
{
    AvatarPhotosImpl::Limits limits;
    limits.maxBytes = 4 << 20;
    limits.timeoutMs = 20000;
    make(limits);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString flat = dir.filePath(QStringLiteral("flat.png"));
    const QRgb sky = qRgb(135, 206, 235);
    ASSERT_TRUE(PngTestFile::flat(flat, {{7000, 7000}, PngTestFile::Samples::palette, 8, false, {sky}}, sky));
    QFile file(flat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray flatBytes = file.readAll();
    ASSERT_LT(flatBytes.size(), limits.maxBytes);
    answer = [&](const Asked& asked) {
        if (asked.target.endsWith(".bmp")) return served(photoBytes({20, 20}, Qt::red, "BMP"));
        return served(flatBytes);
    };
    const int allocationLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(8);
    const int before = PictureDecoder::decodeCount();
    const QImage photo = load(address("/profile/flat.png"), 1.5);
    const QImage bmp = load(address("/profile/painted.bmp"));
    QImageReader::setAllocationLimit(allocationLimit);
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.size(), QSize(57, 57));
    EXPECT_EQ(photo.pixelColor(28, 28), QColor(sky));
    EXPECT_EQ(PictureDecoder::decodeCount() - before, 1);
    EXPECT_TRUE(bmp.isNull());
}

}  // namespace

namespace {

TEST_F(AvatarPhotosTest, FetchesTakeTurnsTheLatestAskedFirst)
{
    AvatarPhotosImpl::Limits limits;
    limits.maxFetches = 2;
    limits.maxWaiting = 3;
    make(limits);
    // Rows scrolled past quickly: two fetches at once, three wait, and the
    // oldest of the others are let go without being fetched.
    for (int n = 0; n < 10; ++n) EXPECT_TRUE(photos->photo(address(QStringLiteral("/p/%1.png").arg(n)), 1).isNull());
    EXPECT_EQ(photos->fetching(), 2);
    EXPECT_EQ(photos->pending(), 5);
    ASSERT_TRUE(waitUntil([&] { return photos->pending() == 0; }));
    QStringList fetched;
    for (const Asked& r : server->requests()) fetched << QString::fromLatin1(r.target);
    ASSERT_EQ(fetched.size(), 5);
    // The first two at once (in either order), then the latest asked.
    EXPECT_EQ(QSet<QString>(fetched.begin(), fetched.begin() + 2), (QSet<QString>{"/p/0.png", "/p/1.png"}));
    EXPECT_EQ(fetched.mid(2), (QStringList{"/p/9.png", "/p/8.png", "/p/7.png"}));
    // One let go is fetched when its row asks again, and it loads.
    EXPECT_FALSE(load(address("/p/4.png")).isNull());
    EXPECT_EQ(server->requests().size(), 6);
}

}  // namespace
