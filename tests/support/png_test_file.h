#pragma once

#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

// PNG files for the tests, written a row at a time: pictures of tens of
// megapixels (and 16-bit ones, which a QImage would hold at 8 bytes a pixel)
// are made without ever holding them whole.
class PngTestFile {
public:
    enum class Samples { rgb, rgba, grey, greyAlpha, palette };

    struct Spec {
        QSize size;
        Samples samples = Samples::rgb;
        // Bits a sample: 1, 2, 4, 8 or 16 as the PNG format allows for the samples.
        int depth = 8;
        bool interlaced = false;
        // The colours of a palette picture (each pixel's colour must be one).
        QList<QRgb> palette;
    };

    // Fills `pixels` (size.width() of them) with row `y`.
    using Row = std::function<void(int y, QRgb* pixels)>;

    static bool write(const QString& path, const Spec& spec, const Row& row);
    // A white picture with a black disc in its middle, its radius 2700/2800
    // of the half side (as `convert -size NxN xc:white -fill black -draw
    // 'circle ...'` draws one).
    static bool disc(const QString& path, const Spec& spec);
    // One colour all over.
    static bool flat(const QString& path, const Spec& spec, QRgb colour);
    // Only the signature and the header (IHDR) of such a picture, and the
    // first bytes of its data: what a reader learns before it decodes
    // anything.
    static bool headerOnly(const QString& path, const Spec& spec);
};
