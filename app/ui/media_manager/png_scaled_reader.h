#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>

class QIODevice;

// Reads a PNG row by row, averaging it (or a part of it) down to a smaller
// size as the rows arrive: only one row of the picture is ever held,
// whatever its size or sample depth, so a picture of tens of megapixels shows
// as a thumbnail without ever being decoded whole. What it holds is one row
// of the picture (at most 24 bytes a pixel of its width, which libpng bounds
// at a million) and the picture it makes. Every colour type and depth comes out in
// 8-bit colour with its transparency; the colours are averaged weighted by
// their opacity. Interlaced PNGs cannot be read this way (their rows come in
// seven passes): they are left to the caller.
class PngScaledReader {
public:
    enum class Outcome {
        read,
        interlaced,  // nothing was read
        broken,      // not a PNG, cut short, or damaged
        stopped,     // `stop` was set on the way
    };

    // The part `region` of the PNG at the start of `device` (the whole
    // picture when `region` is null), `target` pixels large (at most the
    // part's own size on each side; a larger side is read at its own size),
    // in QImage::Format_ARGB32_Premultiplied (Format_RGB32 when opaque). A
    // region not inside the picture is read as a broken file. The rows past
    // the region are not read. `stop`, when given, is looked at after every
    // row.
    static QImage read(QIODevice* device, QRect region, QSize target, Outcome* outcome,
                       const std::atomic<bool>* stop = nullptr);
};
