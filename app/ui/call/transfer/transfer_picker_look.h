#pragma once

#include "res/theme/quorvix_colors.h"
#include "ui/call/transfer/transfer_picker_style.h"

#include <QColor>

// The sizes and colours of the transfer picker in one of its styles; the
// colours are read from the theme's table at paint time.
struct TransferPickerLook {
    TransferPickerStyle style = TransferPickerStyle::desktop;
    qreal titleSize = 17;
    int rowMinHeight = 46;
    int iconCircle = 30;
    int iconSize = 16;
    qreal rowTitleSize = 13;
    qreal rowSubtitleSize = 12;
    qreal trailingSize = 11;
    qreal sectionSize = 10.5;
    int sectionSpaceAbove = 12;
    qreal fieldTextSize = 13;
    qreal fieldRadius = 10;
    int buttonHeight = 38;
    int spaceUnderList = 8;
    bool focusFieldOnOpen = true;
    int iconCirclePercent = 10;
    int highlightPercent = 7;

    static TransferPickerLook of(TransferPickerStyle style);

    QColor text(const QuorvixColors& c) const;
    QColor muted(const QuorvixColors& c) const;
    QColor divider(const QuorvixColors& c) const;
    QColor accent(const QuorvixColors& c) const;
    QColor fieldFill(const QuorvixColors& c) const;
    QColor buttonFill(const QuorvixColors& c) const;
    QColor buttonText(const QuorvixColors& c) const;
    QColor disabledButtonFill(const QuorvixColors& c) const;
};
