/*
 * Holds the colour tables and treats a table as a sequence of member pointers, so that filling,
 * blending and comparing are each one loop over allSlots(). The order of that list is the
 * contract: the colour lists and slotNames() follow it position by position. Each table is built
 * on its first request, kept for the rest of the program and handed out by const reference.
 * Blending goes from lerp() through lerpColor() down to single channels.
 */
#include "res/theme/quorvix_colors.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours are written #RRGGBB when opaque and #AARRGGBB (alpha first) otherwise.
QuorvixColors fromList(std::initializer_list<QColor> colors)
{
    // The list must hold one colour for each slot, in the order of allSlots(). The loop is driven
    // by the slots and does not check the length of the list, so a new slot needs a new colour in
    // each table.
    QuorvixColors table;
    auto it = colors.begin();
    for (const QuorvixColors::Slot slot : QuorvixColors::allSlots()) table.*slot = *it++;
    return table;
}

int lerpChannel(int a, int b, double t)
{
    // Rounds to the nearest step: from 255 to 23 at 0.5 gives 139. The clamp matters when t lies
    // outside 0 to 1: from 200 to 255 at 1.5 would be 283 and becomes 255, since QColor treats
    // channels above 255 as invalid.
    return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

} // namespace

// A colour member left out of this list would be neither filled from the tables, nor blended, nor
// compared. Reordering entries shifts the meaning of each colour list below, and the compiler
// cannot notice because the slots share one type.
const std::array<QuorvixColors::Slot, QuorvixColors::kSlotCount>& QuorvixColors::allSlots()
{
    static const std::array<Slot, kSlotCount> order{
        &QuorvixColors::primary,
        &QuorvixColors::secondary,
        &QuorvixColors::primaryAlt,
        &QuorvixColors::highlight,
        &QuorvixColors::primaryTint,
        &QuorvixColors::primaryStrong,
        &QuorvixColors::primaryDark,
        &QuorvixColors::barBackground,
        &QuorvixColors::pageBackground,
        &QuorvixColors::cardBackground,
        &QuorvixColors::popupBackground,
        &QuorvixColors::fieldBackground,
        &QuorvixColors::border,
        &QuorvixColors::borderStrong,
        &QuorvixColors::divider,
        &QuorvixColors::textPrimary,
        &QuorvixColors::textSecondary,
        &QuorvixColors::textTertiary,
        &QuorvixColors::textHeading,
        &QuorvixColors::textDisabled,
        &QuorvixColors::inverseBackground,
        &QuorvixColors::inverseSurface,
        &QuorvixColors::error,
        &QuorvixColors::success,
        &QuorvixColors::badge,
        &QuorvixColors::successTint,
        &QuorvixColors::warning,
        &QuorvixColors::amber,
        &QuorvixColors::amberTint,
        &QuorvixColors::errorTint,
        &QuorvixColors::scrim,
        &QuorvixColors::chatBackground,
        &QuorvixColors::primarySoft,
        &QuorvixColors::surfaceAlt,
        &QuorvixColors::primaryPale,
        &QuorvixColors::chatPatternTint};
    return order;
}

// Runs parallel to allSlots(): index 4 is "primaryTint" here and &QuorvixColors::primaryTint
// there. The array type fixes the size but not the order, and an entry left out at the end would
// be a null pointer, so both lists change together.
const std::array<const char*, QuorvixColors::kSlotCount>& QuorvixColors::slotNames()
{
    static const std::array<const char*, kSlotCount> names{
        "primary",
        "secondary",
        "primaryAlt",
        "highlight",
        "primaryTint",
        "primaryStrong",
        "primaryDark",
        "barBackground",
        "pageBackground",
        "cardBackground",
        "popupBackground",
        "fieldBackground",
        "border",
        "borderStrong",
        "divider",
        "textPrimary",
        "textSecondary",
        "textTertiary",
        "textHeading",
        "textDisabled",
        "inverseBackground",
        "inverseSurface",
        "error",
        "success",
        "badge",
        "successTint",
        "warning",
        "amber",
        "amberTint",
        "errorTint",
        "scrim",
        "chatBackground",
        "primarySoft",
        "surfaceAlt",
        "primaryPale",
        "chatPatternTint"};
    return names;
}

// Colours are matched to slots by position alone. The fifth, #1F1D4ED8, is primaryTint: the
// primary colour at alpha 31 of 255, about 12%, so whatever lies beneath shows through. The tint
// repeats the primary's digits and does not follow when that is changed.
const QuorvixColors& QuorvixColors::light()
{
    static const QuorvixColors table = fromList({
        QColor(QStringLiteral("#1D4ED8")),
        QColor(QStringLiteral("#2563EB")),
        QColor(QStringLiteral("#1D4ED8")),
        QColor(QStringLiteral("#2563EB")),
        QColor(QStringLiteral("#1F1D4ED8")),
        QColor(QStringLiteral("#1D4ED8")),
        QColor(QStringLiteral("#14349B")),
        QColor(QStringLiteral("#FFFFFF")),
        QColor(QStringLiteral("#F9F9FC")),
        QColor(QStringLiteral("#FFFFFF")),
        QColor(QStringLiteral("#FFFFFF")),
        QColor(QStringLiteral("#EEF1F7")),
        QColor(QStringLiteral("#E5E8F0")),
        QColor(QStringLiteral("#CDD2DC")),
        QColor(QStringLiteral("#E5E8F0")),
        QColor(QStringLiteral("#0D1B32")),
        QColor(QStringLiteral("#8B93A6")),
        QColor(QStringLiteral("#54617A")),
        QColor(QStringLiteral("#0D1B32")),
        QColor(QStringLiteral("#9AA3B8")),
        QColor(QStringLiteral("#171B29")),
        QColor(QStringLiteral("#232B40")),
        QColor(QStringLiteral("#DC2626")),
        QColor(QStringLiteral("#0D9268")),
        QColor(QStringLiteral("#0D9268")),
        QColor(QStringLiteral("#1F0D9268")),
        QColor(QStringLiteral("#B45309")),
        QColor(QStringLiteral("#DF8009")),
        QColor(QStringLiteral("#1FDF8009")),
        QColor(QStringLiteral("#FDE3E3")),
        QColor(QStringLiteral("#730D1B32")),
        QColor(QStringLiteral("#F2F0EA")),
        QColor(QStringLiteral("#DBE6FF")),
        QColor(QStringLiteral("#FFFFFF")),
        QColor(QStringLiteral("#E9EDFF")),
        QColor(QStringLiteral("#14403A2C"))});
    return table;
}

// Same slot order as light(), with stronger tints: primaryTint has alpha 0x2E, about 18%, against
// about 12% there. The final entry is white at alpha 15 of 255, where the light table uses a dark
// brown.
const QuorvixColors& QuorvixColors::dark()
{
    static const QuorvixColors table = fromList({
        QColor(QStringLiteral("#5B8BF7")),
        QColor(QStringLiteral("#4C7BF0")),
        QColor(QStringLiteral("#3B6FE8")),
        QColor(QStringLiteral("#5B8BF7")),
        QColor(QStringLiteral("#2E5B8BF7")),
        QColor(QStringLiteral("#2563EB")),
        QColor(QStringLiteral("#14349B")),
        QColor(QStringLiteral("#171E30")),
        QColor(QStringLiteral("#121827")),
        QColor(QStringLiteral("#171E30")),
        QColor(QStringLiteral("#1B2337")),
        QColor(QStringLiteral("#222B42")),
        QColor(QStringLiteral("#283149")),
        QColor(QStringLiteral("#36405A")),
        QColor(QStringLiteral("#3A4560")),
        QColor(QStringLiteral("#E6E9F2")),
        QColor(QStringLiteral("#8F98AD")),
        QColor(QStringLiteral("#A7B0C4")),
        QColor(QStringLiteral("#F1F3F8")),
        QColor(QStringLiteral("#5F6B84")),
        QColor(QStringLiteral("#0D1322")),
        QColor(QStringLiteral("#171E30")),
        QColor(QStringLiteral("#F05252")),
        QColor(QStringLiteral("#19B07F")),
        QColor(QStringLiteral("#19B07F")),
        QColor(QStringLiteral("#3319B07F")),
        QColor(QStringLiteral("#E8A23B")),
        QColor(QStringLiteral("#F0B44C")),
        QColor(QStringLiteral("#33F0B44C")),
        QColor(QStringLiteral("#3A1F25")),
        QColor(QStringLiteral("#C80A0F1C")),
        QColor(QStringLiteral("#0F1422")),
        QColor(QStringLiteral("#24407F")),
        QColor(QStringLiteral("#1D2538")),
        QColor(QStringLiteral("#1E2A4A")),
        QColor(QStringLiteral("#0FFFFFFF"))});
    return table;
}

// A table of its own, not derived from the other two. Here success (#1CB26C) and badge (#4ED964)
// differ, while light() and dark() give both slots one colour, so the two are not interchangeable.
const QuorvixColors& QuorvixColors::fallback()
{
    static const QuorvixColors table = fromList({
        QColor(QStringLiteral("#0C4393")),
        QColor(QStringLiteral("#45559F")),
        QColor(QStringLiteral("#3356B0")),
        QColor(QStringLiteral("#009FE3")),
        QColor(QStringLiteral("#1A6699FF")),
        QColor(QStringLiteral("#0C4393")),
        QColor(QStringLiteral("#45559F")),
        QColor(QStringLiteral("#F9F9F9")),
        QColor(QStringLiteral("#F6F7FB")),
        QColor(QStringLiteral("#FFFFFF")),
        QColor(QStringLiteral("#FCFCFC")),
        QColor(QStringLiteral("#E0E0E5")),
        QColor(QStringLiteral("#DEE0E5")),
        QColor(QStringLiteral("#BEC4CD")),
        QColor(QStringLiteral("#CCCCCC")),
        QColor(QStringLiteral("#4D4D4D")),
        QColor(QStringLiteral("#97A0AE")),
        QColor(QStringLiteral("#656C79")),
        QColor(QStringLiteral("#3B3F46")),
        QColor(QStringLiteral("#989898")),
        QColor(QStringLiteral("#26292B")),
        QColor(QStringLiteral("#3C3F41")),
        QColor(QStringLiteral("#F73D44")),
        QColor(QStringLiteral("#1CB26C")),
        QColor(QStringLiteral("#4ED964")),
        QColor(QStringLiteral("#1A4ED964")),
        QColor(QStringLiteral("#F37A16")),
        QColor(QStringLiteral("#FFC634")),
        QColor(QStringLiteral("#1AFFC634")),
        QColor(QStringLiteral("#FEEDEB")),
        QColor(QStringLiteral("#C8B4B4B4")),
        QColor(QStringLiteral("#FAF4F4")),
        QColor(QStringLiteral("#B3C6FB")),
        QColor(QStringLiteral("#D6E8F8")),
        QColor(QStringLiteral("#CFDDFA")),
        QColor(QStringLiteral("#12203050"))});
    return table;
}

// Alpha is blended like the other channels, without weighting the colours by it. Halfway between
// the light scrim #730D1B32 and the dark one #C80A0F1C, alpha goes from 115 to 158 and the result
// is #9E0C1527. At 0 and 1 the channels are exactly those of a and b.
QColor QuorvixColors::lerpColor(const QColor& a, const QColor& b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QuorvixColors QuorvixColors::lerp(const QuorvixColors* other, double t) const
{
    // With nothing to blend towards, the table comes back as an unchanged copy, whatever t is.
    if (!other) return *this;
    QuorvixColors result;
    for (const Slot slot : allSlots()) result.*slot = lerpColor(this->*slot, other->*slot, t);
    return result;
}

// Exact comparison, ending at the first slot that differs. AnimatedAppTheme::setMode() relies on
// it to skip the animation when the shown table already equals the new one. A table caught between
// two themes matches neither unless rounding has brought each slot to its end value, so an
// interrupted change animates on from where it stopped.
bool QuorvixColors::operator==(const QuorvixColors& other) const
{
    return std::all_of(allSlots().begin(), allSlots().end(), [&](Slot slot) { return this->*slot == other.*slot; });
}
