#pragma once

#include <QColor>
#include <QIcon>

// Small line glyphs of the input kit, drawn in one colour.
class FieldGlyphs {
public:
    static QIcon eye(bool open, const QColor& color, int size);
    static QIcon dropDownArrow(const QColor& color, int size);
    static QIcon search(const QColor& color, int size);
    static QIcon clear(const QColor& color, int size);
};
