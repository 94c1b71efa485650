#pragma once
// TEMPORARY until the menu icon set lands.
#include "ui/base/desktop/desktop_glyph.h"
enum class WebMenuIcon { calls, conversations, contacts, fax, phone, settings, history, more, play, download };
class WebMenuIconView {
public:
    static void paint(QPainter& p, WebMenuIcon icon, const QRectF& box, const QColor& color)
    {
        QByteArray e;
        switch (icon) {
        case WebMenuIcon::play: e = "<path d=\"M8 5v14l11-7z\" fill=\"#000\"/>"; break;
        case WebMenuIcon::download: e = "<path d=\"M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4\"/><polyline points=\"7 10 12 15 17 10\"/><line x1=\"12\" y1=\"15\" x2=\"12\" y2=\"3\"/>"; break;
        case WebMenuIcon::conversations: e = "<path d=\"M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z\"/>"; break;
        default: e = "<path d=\"M22 16.9v3a2 2 0 0 1-2.2 2 19.8 19.8 0 0 1-8.6-3.1 19.5 19.5 0 0 1-6-6A19.8 19.8 0 0 1 2.1 4.2 2 2 0 0 1 4.1 2h3a2 2 0 0 1 2 1.7c.1 1 .4 2 .7 2.9a2 2 0 0 1-.4 2.1L8.1 10a16 16 0 0 0 6 6l1.3-1.3a2 2 0 0 1 2.1-.4c.9.3 1.9.6 2.9.7a2 2 0 0 1 1.6 2z\"/>";
        }
        DesktopGlyph::fromSvgElements(e).paint(p, box, color);
    }
};
