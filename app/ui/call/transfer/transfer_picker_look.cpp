/*
 * Supplies the sizes for a style and picks each colour either from the theme's table or from white
 * tones for the call page. The sizes are fixed once `of` returns, while the colour methods take
 * the table as an argument, so a caller can pass the current theme at each paint.
 */
#include "ui/call/transfer/transfer_picker_look.h"

#include "ui/base/kit_color.h"

TransferPickerLook TransferPickerLook::of(TransferPickerStyle style)
{
    // The member defaults are the desktop values. The branch below replaces each of them for the
    // call page, so a new field without a line there takes its desktop value on both.
    TransferPickerLook l;
    l.style = style;
    if (style == TransferPickerStyle::mobileCall) {
        l.titleSize = 18;
        l.rowMinHeight = 62;
        l.iconCircle = 40;
        l.iconSize = 20;
        l.rowTitleSize = 16;
        l.rowSubtitleSize = 13;
        l.trailingSize = 12;
        l.sectionSize = 12;
        l.sectionSpaceAbove = 16;
        l.fieldTextSize = 17;
        l.fieldRadius = 26;
        l.buttonHeight = 48;
        l.spaceUnderList = 24;
        // With this off, opening the picker leaves the focus alone.
        l.focusFieldOnOpen = false;
        l.iconCirclePercent = 15;
        l.highlightPercent = 12;
    }
    return l;
}

namespace {
bool onCallPage(const TransferPickerLook& l)
{
    // The colour methods share this test; a further style would get the theme's colours unless it
    // is added here.
    return l.style == TransferPickerStyle::mobileCall;
}
}  // namespace

QColor TransferPickerLook::text(const QuorvixColors& c) const
{
    return onCallPage(*this) ? QColor(Qt::white) : c.textPrimary;
}

QColor TransferPickerLook::muted(const QuorvixColors& c) const
{
    return onCallPage(*this) ? withOpacity(Qt::white, 60) : c.textSecondary;
}

QColor TransferPickerLook::divider(const QuorvixColors& c) const
{
    return onCallPage(*this) ? withOpacity(Qt::white, 10) : c.border;
}

QColor TransferPickerLook::accent(const QuorvixColors& c) const
{
    return onCallPage(*this) ? QColor(Qt::white) : c.primary;
}

QColor TransferPickerLook::fieldFill(const QuorvixColors& c) const
{
    return onCallPage(*this) ? withOpacity(Qt::white, 10) : c.fieldBackground;
}

QColor TransferPickerLook::buttonFill(const QuorvixColors& c) const
{
    return onCallPage(*this) ? QColor(Qt::white) : c.primary;
}

QColor TransferPickerLook::buttonText(const QuorvixColors& c) const
{
    // The reverse of `buttonFill`: primary on white for the call page, white on primary for the
    // desktop.
    return onCallPage(*this) ? c.primary : QColor(Qt::white);
}

QColor TransferPickerLook::disabledButtonFill(const QuorvixColors& c) const
{
    // On the desktop a disabled button has the same fill as the input field.
    return onCallPage(*this) ? withOpacity(Qt::white, 25) : c.fieldBackground;
}
