#include "ui/base/kit_font.h"

#include <QApplication>

#include <algorithm>

qreal KitFont::points(qreal size)
{
    // A point is 4/3 of a logical pixel.
    return size * 0.75;
}

QFont KitFont::font(qreal size, int weight)
{
    return font(QApplication::font(), size, weight);
}

QFont KitFont::font(const QFont& base, qreal size, int weight)
{
    QFont f = base;
    f.setPointSizeF(points(size));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return f;
}
