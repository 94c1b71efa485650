#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "res/theme/web_menu_icon.h"

#include <optional>

// A 28 x 28 icon button for the trailing actions of list rows, 2 from the
// view before it: textTertiary, primary on a light primary fill while
// hovered, textDisabled without an action.
class DesktopRowAction : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 28;
    static constexpr int kGap = 2;

    DesktopRowAction(const DesktopGlyph& glyph, const QString& tooltip, Action action, QWidget* parent = nullptr);
    DesktopRowAction(WebMenuIcon menuIcon, const QString& tooltip, Action action, QWidget* parent = nullptr);

    QRect buttonRect() const { return QRect(kGap, 0, kSize, kSize); }
    QColor foreground() const;
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopGlyph glyph_;
    std::optional<WebMenuIcon> menuIcon_;
};
