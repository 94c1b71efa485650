#include "support/png_test_file.h"

#include <QFile>
#include <QHash>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// libpng leaves these frames by a long jump on an error: none of them holds
// an object with a destructor.

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

using FillRow = void (*)(void* context, int y, png_bytep row);

bool writeAll(png_structp png, png_infop info, FILE* file, const PngTestFile::Spec* spec, int colourType,
              const png_color* palette, int paletteSize, png_bytep row, FillRow fill, void* context)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec->size.width()), static_cast<png_uint_32>(spec->size.height()),
                 spec->depth, colourType, spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0) png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    const int passes = spec->interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < spec->size.height(); ++y) {
            fill(context, y, row);
            png_write_row(png, row);
        }
    }
    png_write_end(png, info);
    return true;
}

struct Filler {
    const PngTestFile::Spec& spec;
    const PngTestFile::Row& row;
    std::vector<QRgb> pixels;
    QHash<QRgb, int> index;
    QRgb lastColour = 0;
    int lastIndex = -1;

    int indexOf(QRgb colour)
    {
        if (colour != lastColour || lastIndex < 0) {
            lastColour = colour;
            lastIndex = index.value(colour, 0);
        }
        return lastIndex;
    }

    // Packs samples of `bits` into the row, most significant first.
    static void put(png_bytep out, int i, int bits, unsigned value)
    {
        if (bits == 16) {
            out[2 * i] = static_cast<png_byte>(value >> 8);
            out[2 * i + 1] = static_cast<png_byte>(value);
        } else if (bits == 8) {
            out[i] = static_cast<png_byte>(value);
        } else {
            const int perByte = 8 / bits;
            const int shift = 8 - bits * (i % perByte + 1);
            png_byte& b = out[i / perByte];
            if (i % perByte == 0) b = 0;
            b = static_cast<png_byte>(b | ((value & ((1u << bits) - 1)) << shift));
        }
    }

    static void fill(void* self, int y, png_bytep out)
    {
        auto* f = static_cast<Filler*>(self);
        const PngTestFile::Spec& spec = f->spec;
        f->row(y, f->pixels.data());
        const int bits = spec.depth;
        const unsigned top = (1u << bits) - 1;
        // An 8-bit value widened to `bits` (16: 0xAB → 0xABAB).
        const auto scale = [&](int v) { return bits == 16 ? unsigned(v) * 257u : unsigned(v) * top / 255u; };
        int i = 0;
        for (int x = 0; x < spec.size.width(); ++x) {
            const QRgb p = f->pixels[static_cast<size_t>(x)];
            switch (spec.samples) {
            case PngTestFile::Samples::rgb:
                put(out, i++, bits, scale(qRed(p)));
                put(out, i++, bits, scale(qGreen(p)));
                put(out, i++, bits, scale(qBlue(p)));
                break;
            case PngTestFile::Samples::rgba:
                put(out, i++, bits, scale(qRed(p)));
                put(out, i++, bits, scale(qGreen(p)));
                put(out, i++, bits, scale(qBlue(p)));
                put(out, i++, bits, scale(qAlpha(p)));
                break;
            case PngTestFile::Samples::grey:
                put(out, i++, bits, scale(qGray(p)));
                break;
            case PngTestFile::Samples::greyAlpha:
                put(out, i++, bits, scale(qGray(p)));
                put(out, i++, bits, scale(qAlpha(p)));
                break;
            case PngTestFile::Samples::palette:
                put(out, i++, bits, static_cast<unsigned>(f->indexOf(p)));
                break;
            }
        }
    }
};

int colourTypeOf(PngTestFile::Samples samples)
{
    switch (samples) {
    case PngTestFile::Samples::rgb:
        return PNG_COLOR_TYPE_RGB;
    case PngTestFile::Samples::rgba:
        return PNG_COLOR_TYPE_RGBA;
    case PngTestFile::Samples::grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngTestFile::Samples::greyAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngTestFile::Samples::palette:
        return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGB;
}

int samplesOf(PngTestFile::Samples samples)
{
    switch (samples) {
    case PngTestFile::Samples::rgb:
        return 3;
    case PngTestFile::Samples::rgba:
        return 4;
    case PngTestFile::Samples::greyAlpha:
        return 2;
    case PngTestFile::Samples::grey:
    case PngTestFile::Samples::palette:
        return 1;
    }
    return 3;
}

}  // namespace

bool PngTestFile::write(const QString& path, const Spec& spec, const Row& row)
{
    if (spec.size.isEmpty()) return false;
    Filler filler{spec, row, std::vector<QRgb>(static_cast<size_t>(spec.size.width())), {}, 0, -1};
    std::vector<png_color> palette;
    for (int i = 0; i < spec.palette.size(); ++i) {
        const QRgb c = spec.palette.at(i);
        palette.push_back(png_color{static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                                    static_cast<png_byte>(qBlue(c))});
        filler.index.insert(c, i);
    }
    const size_t rowBytes =
        (static_cast<size_t>(spec.size.width()) * static_cast<size_t>(samplesOf(spec.samples)) * spec.depth + 7) / 8;
    std::vector<png_byte> buffer(rowBytes);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && writeAll(png, info, file, &spec, colourTypeOf(spec.samples), palette.data(),
                                          static_cast<int>(palette.size()), buffer.data(), &Filler::fill, &filler);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

bool PngTestFile::disc(const QString& path, const Spec& spec)
{
    const qreal half = spec.size.width() / 2.0;
    const qreal middleY = spec.size.height() / 2.0;
    const qreal radius = half * 2700.0 / 2800.0;
    return write(path, spec, [&](int y, QRgb* pixels) {
        const qreal dy = y + 0.5 - middleY;
        for (int x = 0; x < spec.size.width(); ++x) {
            const qreal dx = x + 0.5 - half;
            pixels[x] = dx * dx + dy * dy <= radius * radius ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    });
}

bool PngTestFile::flat(const QString& path, const Spec& spec, QRgb colour)
{
    return write(path, spec, [&](int, QRgb* pixels) { std::fill(pixels, pixels + spec.size.width(), colour); });
}

bool PngTestFile::headerOnly(const QString& path, const Spec& spec)
{
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        const auto be32 = [&out](quint32 v) {
            for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
        };
        be32(static_cast<quint32>(data.size()));
        const QByteArray body = type + data;
        out += body;
        be32(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
        return out;
    };
    QByteArray header;
    for (const int v : {spec.size.width(), spec.size.height()})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>((v >> shift) & 0xFF));
    header.append(static_cast<char>(spec.depth));
    header.append(static_cast<char>(colourTypeOf(spec.samples)));
    header.append('\0');
    header.append('\0');
    header.append(static_cast<char>(spec.interlaced ? 1 : 0));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The data begins (a readers' header ends there) and is cut at once.
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", QByteArray("\x78\x9c", 2)) + chunk("IEND", {});
    return file.write(bytes) == bytes.size();
}
