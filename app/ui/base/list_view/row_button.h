#pragma once

#include "res/theme/web_menu_icon.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QRect>
#include <QString>

#include <optional>

// A button painted inside a list row: its place in the row, its look and
// whether it acts. The delegate lists a row's buttons; the view finds the
// one under the pointer and reports its `id` when it is clicked.
struct RowButton {
    enum class Look {
        // DesktopRowAction: 28 x 28, tertiary icon, primary on a light fill
        // while hovered, the disabled text colour without an action.
        action,
        // DesktopRecordingButton: 28 x 28 outlined, primary icon; with a
        // label, the icon and the label side by side
        // (PaintedRowDelegate::labelledButtonWidth wide).
        recording,
    };

    int id = 0;
    QRect rect;
    Look look = Look::action;
    std::optional<WebMenuIcon> menuIcon;
    DesktopGlyph glyph;  // used when there is no menu icon
    QString label;  // shown after the icon of an outlined button
    QString tooltip;
    bool enabled = true;
};
