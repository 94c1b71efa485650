#pragma once

#include "ui/base/desktop/desktop_text_style.h"

#include <QColor>
#include <optional>

class QWidget;

// The desktop text styles and the colours shared by the kit's views. Every
// function reads the current colour table, so call it at paint time.
class DesktopUI {
public:
    // 17, bold, textPrimary, letter spacing -0.2.
    static DesktopTextStyle title(const QWidget* context);
    // 13, regular unless told, textPrimary unless told.
    static DesktopTextStyle body(const QWidget* context, std::optional<QColor> color = std::nullopt,
                                 int weight = 400);
    // 12, textSecondary unless told.
    static DesktopTextStyle secondary(const QWidget* context, std::optional<QColor> color = std::nullopt);
    // `body` inside a DesktopContentCard.
    static QWidget* framed(QWidget* body);
    static QColor sectionBackground(const QWidget* context);
    static QColor avatarForeground(const QWidget* context);
    static QColor avatarBackground(const QWidget* context);

    // A font of the kit (KitFont): `size` in logical pixels, `weight` on the
    // 100-900 scale.
    static QFont font(qreal size, int weight = 400);
    // `color` with its opacity set to `percent`.
    static QColor alpha(QColor color, qreal percent);
    // `top` painted over `bottom`.
    static QColor blend(const QColor& top, const QColor& bottom);
};
