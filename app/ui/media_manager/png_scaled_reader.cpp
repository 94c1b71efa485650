#include "ui/media_manager/png_scaled_reader.h"

#include <QIODevice>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// libpng leaves the frames below by a long jump on an error: none of them
// holds an object with a destructor.

void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    qint64 got = 0;
    while (got < qint64(length)) {
        const qint64 n = device->read(reinterpret_cast<char*>(data) + got, qint64(length) - got);
        if (n <= 0) break;
        got += n;
    }
    if (got != qint64(length)) png_error(png, "cut short");
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    bool alpha = false;
    size_t rowBytes = 0;
};

// Reads the header and asks for rows of 8-bit RGBA (RGBX without
// transparency); false when the file is broken.
bool readHeader(png_structp png, png_infop info, Header* header)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) {
        header->interlaced = true;
        return true;
    }
    bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16) png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    header->alpha = alpha;
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// What a row's taker answers: read on, the rows wanted were all taken, or
// stop (asked from outside).
enum class Next { more, done, stop };

using TakeRow = Next (*)(void* sink, png_const_bytep row);

// Hands each row to `take`: 1 when all it wanted were read, 0 when it was
// stopped, -1 when the file is broken.
int readRows(png_structp png, png_bytep row, png_uint_32 height, TakeRow take, void* sink)
{
    if (setjmp(png_jmpbuf(png))) return -1;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        switch (take(sink, row)) {
        case Next::more:
            break;
        case Next::done:
            return 1;
        case Next::stop:
            return 0;
        }
    }
    return 1;
}

// Averages a part of rows of 8-bit RGBA into a smaller picture: each pixel
// of the result is the mean of the block of the part it stands for (its
// colours weighted by their opacity). The result is made in its final
// format, so it is never copied.
class Averager {
public:
    Averager(QRect region, QSize target, bool alpha, const std::atomic<bool>* stop)
        : left_(region.left()),
          top_(region.top()),
          width_(region.width()),
          height_(region.height()),
          targetWidth_(target.width()),
          targetHeight_(target.height()),
          alpha_(alpha),
          stop_(stop),
          column_(static_cast<size_t>(width_)),
          columnCount_(static_cast<size_t>(targetWidth_), 0),
          sums_(static_cast<size_t>(targetWidth_) * 4, 0),
          image_(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
    {
        for (int x = 0; x < width_; ++x) {
            const int tx = static_cast<int>(qint64(x) * targetWidth_ / width_);
            column_[static_cast<size_t>(x)] = tx;
            ++columnCount_[static_cast<size_t>(tx)];
        }
    }

    bool valid() const { return !image_.isNull(); }
    QImage result() const { return image_; }

    static Next take(void* self, png_const_bytep row) { return static_cast<Averager*>(self)->add(row); }

private:
    Next add(png_const_bytep row)
    {
        const bool stopped = stop_ && stop_->load(std::memory_order_relaxed);
        const int y = y_++ - top_;
        if (y < 0) return stopped ? Next::stop : Next::more;
        const int targetRow = static_cast<int>(qint64(y) * targetHeight_ / height_);
        if (targetRow != row_) {
            flush();
            row_ = targetRow;
        }
        const int* column = column_.data();
        quint64* sums = sums_.data();
        row += size_t(left_) * 4;
        if (alpha_) {
            for (int x = 0; x < width_; ++x, row += 4) {
                quint64* s = sums + 4 * column[x];
                const quint32 a = row[3];
                s[0] += row[0] * a;
                s[1] += row[1] * a;
                s[2] += row[2] * a;
                s[3] += a;
            }
        } else {
            for (int x = 0; x < width_; ++x, row += 4) {
                quint64* s = sums + 4 * column[x];
                s[0] += row[0];
                s[1] += row[1];
                s[2] += row[2];
            }
        }
        ++rows_;
        if (y + 1 == height_) {
            flush();
            return Next::done;
        }
        return stopped ? Next::stop : Next::more;
    }

    void flush()
    {
        if (rows_ == 0) return;
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row_));
        quint64* sums = sums_.data();
        for (int tx = 0; tx < targetWidth_; ++tx) {
            quint64* s = sums + 4 * tx;
            const quint64 n = quint64(columnCount_[static_cast<size_t>(tx)]) * rows_;
            int c[3];
            if (alpha_) {
                // Premultiplied: a colour is never above the opacity.
                const quint64 weight = n * 255;
                const quint64 opacity = (s[3] + n / 2) / n;
                for (int i = 0; i < 3; ++i) c[i] = static_cast<int>(std::min(opacity, (s[i] + weight / 2) / weight));
                line[tx] = qRgba(c[0], c[1], c[2], static_cast<int>(opacity));
            } else {
                for (int i = 0; i < 3; ++i) c[i] = static_cast<int>((s[i] + n / 2) / n);
                line[tx] = qRgb(c[0], c[1], c[2]);
            }
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        rows_ = 0;
    }

    const int left_;
    const int top_;
    const int width_;
    const int height_;
    const int targetWidth_;
    const int targetHeight_;
    const bool alpha_;
    const std::atomic<bool>* stop_;
    std::vector<int> column_;
    std::vector<quint32> columnCount_;
    std::vector<quint64> sums_;
    QImage image_;
    int y_ = 0;
    int row_ = 0;
    int rows_ = 0;
};

}  // namespace

QImage PngScaledReader::read(QIODevice* device, QRect region, QSize target, Outcome* outcome,
                             const std::atomic<bool>* stop)
{
    Outcome ignored;
    if (!outcome) outcome = &ignored;
    *outcome = Outcome::broken;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    png_set_read_fn(png, device, readFromDevice);
    QImage out;
    Header header;
    if (readHeader(png, info, &header)) {
        if (header.interlaced) {
            *outcome = Outcome::interlaced;
        } else if (header.width > 0 && header.height > 0 && header.width <= 0x7fffffffu
                   && header.height <= 0x7fffffffu && header.rowBytes == size_t(header.width) * 4) {
            const QRect source(0, 0, static_cast<int>(header.width), static_cast<int>(header.height));
            const QRect part = region.isNull() ? source : region;
            if (!part.isEmpty() && source.contains(part)) {
                Averager averager(part, target.boundedTo(part.size()).expandedTo(QSize(1, 1)), header.alpha, stop);
                std::vector<png_byte> row(header.rowBytes);
                if (averager.valid()) {
                    const int rows = readRows(png, row.data(), header.height, &Averager::take, &averager);
                    if (rows > 0) {
                        out = averager.result();
                        *outcome = Outcome::read;
                    } else if (rows == 0) {
                        *outcome = Outcome::stopped;
                    }
                }
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}
