#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/call/softphone/softphone_colors.h"

#include <functional>

// A small circular action of the held-call card: its 17 px icon in the
// given colour inside a 31 px circle of that colour at 14 %, with a tooltip.
class SoftphoneSmallAction : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 31;

    SoftphoneSmallAction(DesktopGlyph glyph, SoftphoneColor color, std::function<QString()> tooltip, Action action,
                         QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopGlyph glyph_;
    SoftphoneColor color_;
};
