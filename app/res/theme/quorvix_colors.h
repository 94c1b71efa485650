#pragma once

#include <QColor>

#include <array>

// The colour table every view paints with: 36 named slots, in a fixed order.
// Three constant palettes exist (light, dark and the fallback for views under
// a theme that carries no table). Views never keep a palette: they ask
// QuorvixColorsX::colors() each time they paint, so a theme change reaches
// them at once.
struct QuorvixColors {
    QColor primary; // brand and action colour: buttons, links, active icons, selection marks, snackbar accents
    QColor secondary; // the "Resend code" button of the verification screen
    QColor primaryAlt; // the circular action buttons of the call screen, at 70% opacity
    QColor highlight; // active icon tint, figures and highlighted borders
    QColor primaryTint; // selected rows, chips and press feedback
    QColor primaryStrong; // no view reads it
    QColor primaryDark; // no view reads it
    QColor barBackground; // app bars, toolbars, list containers, the fill of a disabled button
    QColor pageBackground; // page, section and sheet background
    QColor cardBackground; // content cards, dialogs' bodies, page scaffolds
    QColor popupBackground; // popup menus and every dialog (the themes' dialog background)
    QColor fieldBackground; // input fills, disabled fills, the track of segmented controls
    QColor border; // card borders and outlines; hover fills at 35 to 60% opacity
    QColor borderStrong; // stronger outlines, borders of ghost buttons
    QColor divider; // thin list dividers, modal barrier tint, hint texts and hint icons
    QColor textPrimary; // main text
    QColor textSecondary; // secondary text, inactive icons
    QColor textTertiary; // labels, captions, row icons
    QColor textHeading; // bold headings and figures
    QColor textDisabled; // foreground of a disabled row-action button
    QColor inverseBackground; // no view reads it
    QColor inverseSurface; // no view reads it
    QColor error; // errors, hang-up and destructive actions
    QColor success; // answer buttons, positive figures
    QColor badge; // unread and navigation badges, the positive status pill
    QColor successTint; // no view reads it
    QColor warning; // warnings, scheduled items, the search-match highlight
    QColor amber; // waiting-time figures, configuration notes
    QColor amberTint; // no view reads it
    QColor errorTint; // background of error toasts, the empty-media icon
    QColor scrim; // no view reads it
    QColor chatBackground; // background of the conversation view under its pattern image
    QColor primarySoft; // bubbles of the messages the user sent
    QColor surfaceAlt; // bubbles of the messages the user received
    QColor primaryPale; // no view reads it
    QColor chatPatternTint; // tint of the conversation view's pattern image

    static constexpr int kSlotCount = 36;
    using Slot = QColor QuorvixColors::*;
    // The slots in table order, and their names.
    static const std::array<Slot, kSlotCount>& allSlots();
    static const std::array<const char*, kSlotCount>& slotNames();

    static const QuorvixColors& light();
    static const QuorvixColors& dark();
    static const QuorvixColors& fallback();

    // The interpolation used while the theme animates: every slot moves from
    // this table's colour to `other`'s, each of alpha, red, green and blue
    // linearly, at `t` from 0 to 1. Without another table (null) the result is
    // this table unchanged.
    QuorvixColors lerp(const QuorvixColors* other, double t) const;

    // One colour between two (channels rounded, kept within 0..255).
    static QColor lerpColor(const QColor& a, const QColor& b, double t);

    bool operator==(const QuorvixColors& other) const;
    bool operator!=(const QuorvixColors& other) const { return !(*this == other); }
};
