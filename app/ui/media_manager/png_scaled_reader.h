#pragma once

#include <QImage>
#include <QSize>

#include <atomic>

class QIODevice;

// Reads a PNG row by row, averaging it down to a smaller size as the rows
// arrive: only one row of the picture is ever held, whatever its size or
// sample depth, so a picture of tens of megapixels shows as a thumbnail
// without ever being decoded whole. Every colour type and depth comes out in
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

    // The PNG at the start of `device`, `target` pixels large (at most its
    // own size on each side; a larger side is read at its own size). `stop`,
    // when given, is looked at after every row.
    static QImage read(QIODevice* device, QSize target, Outcome* outcome,
                       const std::atomic<bool>* stop = nullptr);
};
