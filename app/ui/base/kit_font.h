#pragma once

#include <QFont>

// The one text-size unit of both widget kits (the desktop views and the
// input kit): a size is in logical pixels, like every other size of the kits,
// so a field's 13 and a label's 13 are the same size on screen.
class KitFont {
public:
    // `size` in logical pixels and `weight` on the 100-900 scale, on `base`
    // (family and the rest; the application's font unless told).
    static QFont font(qreal size, int weight = 400);
    static QFont font(const QFont& base, qreal size, int weight = 400);
    // `size` as the point size a style sheet's "font-size: …pt" takes.
    static qreal points(qreal size);
};
