#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"

// A 32 x 32 icon button of the toolbar (in practice the close button): the
// glyph at 20 in textSecondary, a border-coloured fill while hovered.
class DesktopToolbarButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 32;

    DesktopToolbarButton(const DesktopGlyph& glyph, const QString& tooltip, Action action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopGlyph glyph_;
};
