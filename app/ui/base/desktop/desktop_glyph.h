#pragma once

#include "res/theme/web_menu_icon.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// A glyph of the desktop kit: a rounded stroke drawing in a 24 x 24 box (or
// any icon), always drawn tinted in the colour its view asks for.
class DesktopGlyph {
public:
    DesktopGlyph() = default;
    // SVG elements in a 24 x 24 box, stroked 2 wide with round caps and joins.
    static DesktopGlyph fromSvgElements(const QByteArray& elements);
    static DesktopGlyph fromIcon(const QIcon& icon);
    // A whole SVG document read from `path` (a file or a ":/" resource); null
    // when it cannot be read.
    static DesktopGlyph fromSvgFile(const QString& path);

    static DesktopGlyph close();
    static DesktopGlyph refresh();
    static DesktopGlyph filterList();
    static DesktopGlyph check();
    static DesktopGlyph back();
    static DesktopGlyph add();
    static DesktopGlyph edit();
    static DesktopGlyph remove();
    static DesktopGlyph search();
    static DesktopGlyph message();
    static DesktopGlyph call();
    static DesktopGlyph person();

    bool isNull() const { return svg_.isEmpty() && icon_.isNull(); }
    // Draws a menu icon (WebMenuIconView) into `box` in `color`.
    static void paintMenuIcon(QPainter& painter, WebMenuIcon icon, const QRectF& box, const QColor& color);
    // Draws the glyph into `box` so every drawn pixel takes `color`.
    void paint(QPainter& painter, const QRectF& box, const QColor& color) const;

private:
    QByteArray svg_;
    QIcon icon_;
};
