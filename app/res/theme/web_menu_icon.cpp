#include "res/theme/web_menu_icon.h"

QByteArray WebMenuIcons::fragment(WebMenuIcon icon)
{
    switch (icon) {
    case WebMenuIcon::calls:
        return QByteArrayLiteral(
            "<path d=\"M22 16.9v3a2 2 0 0 1-2.2 2 19.8 19.8 0 0 1-8.6-3.1 19.5 19.5 0 0 1-6-6A19.8 19.8 0 0 1 2.1 "
            "4.2 2 2 0 0 1 4.1 2h3a2 2 0 0 1 2 1.7c.1 1 .4 2 .7 2.9a2 2 0 0 1-.4 2.1L8.1 10a16 16 0 0 0 6 6l1.3-1.3a2 "
            "2 0 0 1 2.1-.4c.9.3 1.9.6 2.9.7a2 2 0 0 1 1.6 2z\"/>");
    case WebMenuIcon::conversations:
        return QByteArrayLiteral("<path d=\"M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z\"/>");
    case WebMenuIcon::contacts:
        return QByteArrayLiteral("<circle cx=\"12\" cy=\"8\" r=\"4\"/><path d=\"M4 21c0-4 4-6 8-6s8 2 8 6\"/>");
    case WebMenuIcon::fax:
        return QByteArrayLiteral(
            "<path d=\"M6 9V2h12v7M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2\"/>"
            "<rect x=\"6\" y=\"14\" width=\"12\" height=\"8\"/>");
    case WebMenuIcon::phone:
        return QByteArrayLiteral(
            "<path d=\"M4 14v-2a8 8 0 0 1 16 0v2\"/>"
            "<path d=\"M4 14h2a1 1 0 0 1 1 1v4a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1zM20 14h-2a1 1 0 0 0-1 1v4a1 1 0 0 0 1 "
            "1h1a1 1 0 0 0 1-1z\"/>"
            "<path d=\"M20 19v1a2 2 0 0 1-2 2h-4\"/>");
    case WebMenuIcon::settings:
        return QByteArrayLiteral(
            "<circle cx=\"12\" cy=\"12\" r=\"3\"/>"
            "<path d=\"M19.4 15a1.65 1.65 0 0 0 .33 1.82l.06.06a2 2 0 1 1-2.83 2.83l-.06-.06a1.65 1.65 0 0 0-1.82-.33 "
            "1.65 1.65 0 0 0-1 1.51V21a2 2 0 0 1-4 0v-.09A1.65 1.65 0 0 0 9 19.4a1.65 1.65 0 0 0-1.82.33l-.06.06a2 2 0 "
            "1 1-2.83-2.83l.06-.06a1.65 1.65 0 0 0 .33-1.82 1.65 1.65 0 0 0-1.51-1H3a2 2 0 0 1 0-4h.09A1.65 1.65 0 0 0 "
            "4.6 9a1.65 1.65 0 0 0-.33-1.82l-.06-.06a2 2 0 1 1 2.83-2.83l.06.06a1.65 1.65 0 0 0 1.82.33H9a1.65 1.65 0 0 "
            "0 1-1.51V3a2 2 0 0 1 4 0v.09a1.65 1.65 0 0 0 1 1.51 1.65 1.65 0 0 0 1.82-.33l.06-.06a2 2 0 1 1 2.83 "
            "2.83l-.06.06a1.65 1.65 0 0 0-.33 1.82V9a1.65 1.65 0 0 0 1.51 1H21a2 2 0 0 1 0 4h-.09a1.65 1.65 0 0 0-1.51 "
            "1z\"/>");
    case WebMenuIcon::history:
        return QByteArrayLiteral(
            "<path d=\"M3 3v5h5\"/><path d=\"M3.05 13A9 9 0 1 0 6 5.3L3 8\"/><path d=\"M12 7v5l4 2\"/>");
    case WebMenuIcon::more:
        return QByteArrayLiteral(
            "<circle cx=\"12\" cy=\"5\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>"
            "<circle cx=\"12\" cy=\"12\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>"
            "<circle cx=\"12\" cy=\"19\" r=\"1.6\" fill=\"#000\" stroke=\"none\"/>");
    case WebMenuIcon::play:
        return QByteArrayLiteral("<path d=\"M8 5v14l11-7z\" fill=\"#000\"/>");
    case WebMenuIcon::download:
        return QByteArrayLiteral(
            "<path d=\"M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4\"/><polyline points=\"7 10 12 15 17 10\"/>"
            "<line x1=\"12\" y1=\"15\" x2=\"12\" y2=\"3\"/>");
    }
    return {};
}

QByteArray WebMenuIcons::svgDocument(WebMenuIcon icon)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                             "stroke=\"#000\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">") +
           fragment(icon) + QByteArrayLiteral("</svg>");
}
