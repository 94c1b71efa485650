/*
 * Draws the line icons of the sign-in layout, either as a widget that ignores the mouse or as a
 * QIcon. The drawings are constant SVG fragments. The widget's paintEvent and icon() both end in
 * the static paint(), which turns the fragment into a DesktopGlyph and draws it, so the two forms
 * share one rendering. The widget keeps only its fragment and its colour.
 */
#include "ui/login/login_svg.h"

#include "ui/base/desktop/desktop_glyph.h"

#include <QPainter>
#include <QPixmap>

const QByteArray LoginSvg::kEnvelope = "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3.5 7l8.5 6 8.5-6\"/>";
const QByteArray LoginSvg::kPadlock = "<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V7a4 4 0 0 1 8 0v4\"/>";
const QByteArray LoginSvg::kPhoneHandset =
    "<path d=\"M5.5 3.5h3l1.8 4.6-2.3 1.5a11.5 11.5 0 0 0 6.4 6.4l1.5-2.3 4.6 1.8v3a2 2 0 0 1-2.1 2A16.5 16.5 0 0 1 "
    "3.5 5.6a2 2 0 0 1 2-2.1z\"/>";
const QByteArray LoginSvg::kHeadset =
    "<path d=\"M4 15v-3a8 8 0 0 1 16 0v3\"/><rect x=\"3\" y=\"14\" width=\"4\" height=\"6\" rx=\"1.5\"/>"
    "<rect x=\"17\" y=\"14\" width=\"4\" height=\"6\" rx=\"1.5\"/>";
const QByteArray LoginSvg::kLightningBolt = "<path d=\"M13 2.5L4.5 13.5h7l-1 8 8.5-11h-7z\"/>";
const QByteArray LoginSvg::kShield = "<path d=\"M12 3l7.5 3v5.5c0 4.6-3.2 8.1-7.5 9.5-4.3-1.4-7.5-4.9-7.5-9.5V6z\"/>";
const QByteArray LoginSvg::kSignalArcs =
    "<path d=\"M4.5 10a11 11 0 0 1 15 0\"/><path d=\"M7.5 13.5a6.5 6.5 0 0 1 9 0\"/><path d=\"M10.5 17a2 2 0 0 1 3 0\"/>";
const QByteArray LoginSvg::kEye =
    "<path d=\"M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z\"/><circle cx=\"12\" cy=\"12\" r=\"3\"/>";
// The elements of kEye plus a diagonal stroke; a change to the eye has to be made in both, or it
// shifts when one replaces the other.
const QByteArray LoginSvg::kEyeOff =
    "<path d=\"M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z\"/><circle cx=\"12\" cy=\"12\" r=\"3\"/>"
    "<path d=\"M4 4l16 16\"/>";
const QByteArray LoginSvg::kArrow = "<path d=\"M5 12h14M13 6l6 6-6 6\"/>";

LoginSvg::LoginSvg(const QByteArray& pathData, const QColor& color, int size, QWidget* parent)
    : QWidget(parent), pathData_(pathData), color_(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginSvg::setPathData(const QByteArray& pathData)
{
    if (pathData == pathData_) return;
    pathData_ = pathData;
    update();
}

// The fragment is turned into a glyph again on each call; nothing is kept between paints.
void LoginSvg::paint(QPainter& painter, const QByteArray& pathData, const QRectF& box, const QColor& color)
{
    DesktopGlyph::fromSvgElements(pathData).paint(painter, box, color);
}

QIcon LoginSvg::icon(const QByteArray& pathData, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * dpr);
        // With the ratio set, painting stays in logical units: for size 20 the second pixmap has
        // 40 x 40 pixels, yet the box remains 20 x 20.
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p, pathData, QRectF(0, 0, size, size), color);
        // The painter has to let go of the pixmap before addPixmap copies it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void LoginSvg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, pathData_, QRectF(rect()), color_);
}
