#pragma once

#include <QByteArray>

// The stroke icons of the navigation, toolbars and row actions. Each is a
// fragment of SVG drawing in a 24 × 24 box.
enum class WebMenuIcon { calls, conversations, contacts, fax, phone, settings, history, more, play, download };

namespace WebMenuIcons {
// The icon's elements.
QByteArray fragment(WebMenuIcon icon);
// The whole document: view box 0 0 24 24, no fill, stroke #000 of width 2
// with round caps and joins, then the icon's elements.
QByteArray svgDocument(WebMenuIcon icon);
} // namespace WebMenuIcons
