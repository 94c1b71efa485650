#include "ui/media_manager/png_scaled_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The scaled PNG reader, from any bytes. The first four input bytes pick what
// is read: the size asked (1 to 64 pixels a side), the part of the picture
// (the whole, or one chosen from the sizes in its header, inside it or not),
// and whether the chunks' checksums are set right first (so the mutations
// reach the rows) or left as they come. The rest is the file. Whatever the
// bytes, the reader answers a picture only when it says it read one, of the
// size asked (at most the part's own), in one of its two formats, and with
// no colour above its opacity; anything else it answers with no picture.
namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "png_scaled_reader: %s\n", what);
    std::abort();
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// Each whole chunk's checksum set to what its type and data give.
QByteArray withChecksums(QByteArray file)
{
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const quint32 length = bigEndian(file, at);
        if (length > quint32(file.size() - at - 12)) break;
        const auto* body = reinterpret_cast<const Bytef*>(file.constData() + at + 4);
        const quint32 crc = quint32(crc32(0, body, uInt(length + 4)));
        const qsizetype end = at + 8 + qsizetype(length);
        for (int i = 0; i < 4; ++i) file[end + i] = char((crc >> (24 - 8 * i)) & 0xFF);
        at = end + 4;
    }
    return file;
}

// The part read: none (the whole picture), or one from the header's size
// (when the file has one where a PNG's is) and `pick`; about one part in
// eight reaches past the picture.
QRect partOf(const QByteArray& file, quint8 pick)
{
    if (pick % 4 == 0 || file.size() < 24) return {};
    const qint64 width = bigEndian(file, 16);
    const qint64 height = bigEndian(file, 20);
    const qint64 x = width * ((pick >> 2) & 3) / 4;
    const qint64 y = height * ((pick >> 4) & 3) / 4;
    qint64 w = std::max<qint64>(1, (width - x) / (1 + (pick % 4 == 3)));
    qint64 h = std::max<qint64>(1, (height - y) / (1 + (pick % 4 == 2)));
    if (pick & 0x80) {
        w += 1;
        h += pick & 0x40 ? 0 : 1;
    }
    if (x + w > 0x7fffffff || y + h > 0x7fffffff) return {};
    return QRect(int(x), int(y), int(w), int(h));
}

void check(const QByteArray& file, QRect region, QSize target)
{
    QByteArray data = file;
    QBuffer device(&data);
    if (!device.open(QIODevice::ReadOnly)) fail("no buffer");
    PngScaledReader::Outcome outcome = PngScaledReader::Outcome::read;
    const QImage image = PngScaledReader::read(&device, region, target, &outcome);
    const QRect picture = file.size() >= 24 ? QRect(0, 0, int(std::min<quint32>(bigEndian(file, 16), 0x7fffffff)),
                                                    int(std::min<quint32>(bigEndian(file, 20), 0x7fffffff)))
                                            : QRect();
    if (outcome == PngScaledReader::Outcome::read && !region.isNull() && !picture.contains(region))
        fail("read a part outside the picture");
    if (outcome != PngScaledReader::Outcome::read) {
        if (!image.isNull()) fail("a picture answered with a failure");
        return;
    }
    if (image.isNull()) fail("read, but no picture");
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        fail("a format of its own");
    const QSize part = region.isNull() ? picture.size() : region.size();
    if (image.size() != target.boundedTo(part)) fail("not the size asked");
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p)) fail("a colour above its opacity");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const QSize target(1 + data[0] % 64, 1 + data[1] % 64);
    const QByteArray file(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QRect region = partOf(file, data[2]);
    check(data[3] & 1 ? file : withChecksums(file), region, target);
    return 0;
}
