/*
 * Builds the bottom-sheet pickers for theme and language: each choice becomes one clickable row,
 * and a click closes the sheet before the chosen setting is applied. The show functions hand the
 * sheet host a builder that reads the current theme or language as it runs, so the check mark
 * shows the state at that moment and is not updated later. Rows pass back only their index; the
 * sheet keeps the list with its callbacks and draws the rounded card behind them.
 */
#include "ui/settings/settings_choice_sheet.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/theme/quorvix_colors_x.h"
#include "res/theme/theme_controller.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_tap_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// One choice: its icon or code, name, optional subtitle and the check.
class ChoiceRow : public SettingsTapRow {
public:
    ChoiceRow(const SettingsChoiceSheet::Choice& choice, std::function<void()> onClick, QWidget* parent)
        : SettingsTapRow(parent), choice_(choice)
    {
        setAction(std::move(onClick));
        setHighlight({&QuorvixColors::border, 0.45, 10, QMarginsF(6, 2, 6, 2)});
        // A subtitle adds 8 pixels for its second line. The height is fixed here, and paintContent
        // centres the icon, text and check on it.
        setFixedHeight(choice_.subtitle.isEmpty() ? 52 : 60);
        setAccessibleName(choice_.name);
    }

protected:
    void paintContent(QPainter& p, const QuorvixColors& c) override
    {
        const QColor markColor = choice_.current ? c.primary : c.textSecondary;
        const QRectF lead(20, (height() - 22) / 2.0, 22, 22);
        if (!choice_.icon.isNull()) {
            choice_.icon.paint(p, lead, markColor);
        } else {
            p.setFont(KitFont::font(13, 700));
            p.setPen(markColor);
            p.drawText(QRectF(16, 0, 30, height()), Qt::AlignLeft | Qt::AlignVCenter, choice_.code);
        }
        const int left = 58;
        // A current row gives up 28 pixels for the check: 20 for the glyph and 8 of gap. At width
        // 400 its text ends at 352 and the check spans 360 to 380.
        const int right = width() - 20 - (choice_.current ? 28 : 0);
        const QFont nameFont = KitFont::font(14, choice_.current ? 700 : 400);
        const QFont subFont = KitFont::font(12);
        const QFontMetrics nm(nameFont);
        const QFontMetrics sm(subFont);
        const int block = nm.height() + (choice_.subtitle.isEmpty() ? 0 : 2 + sm.height());
        int y = (height() - block) / 2;
        p.setFont(nameFont);
        p.setPen(choice_.current ? c.primary : c.textPrimary);
        p.drawText(QRect(left, y, right - left, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nm.elidedText(choice_.name, Qt::ElideRight, right - left));
        if (!choice_.subtitle.isEmpty()) {
            y += nm.height() + 2;
            p.setFont(subFont);
            p.setPen(c.textSecondary);
            p.drawText(QRect(left, y, right - left, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       sm.elidedText(choice_.subtitle, Qt::ElideRight, right - left));
        }
        if (choice_.current)
            DesktopGlyph::check().paint(p, QRectF(width() - 20 - 20, (height() - 20) / 2.0, 20, 20), c.primary);
    }

private:
    SettingsChoiceSheet::Choice choice_;
};

} // namespace

SettingsChoiceSheet::SettingsChoiceSheet(const QString& heading, QList<Choice> choices, QWidget* parent)
    : QWidget(parent), choices_(std::move(choices))
{
    setObjectName(QStringLiteral("SettingsChoiceSheet"));
    // The first 12 in each margin below is the card inset used in paintEvent; change both
    // together, or the rows shift against the card.
    auto* column = new QVBoxLayout(this);
    // 12 around the card, 10 inside it.
    column->setContentsMargins(12 + 8, 12 + 18, 12 + 8, 12 + 12);
    column->setSpacing(2);
    TXText::Style headingStyle;
    headingStyle.size = 16;
    headingStyle.weight = 700;
    headingStyle.themeColor = &QuorvixColors::textHeading;
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(12, 0, 0, 0);
    titleRow->addWidget(new TXText(heading, headingStyle, this));
    column->addLayout(titleRow);
    column->addSpacing(8);
    // The loop reads choices_ because the parameter has been moved from. Each row is a child of
    // the sheet, so the captured this stays valid for as long as the row exists.
    for (int i = 0; i < choices_.size(); ++i)
        column->addWidget(new ChoiceRow(choices_.at(i), [this, i] { choose(i); }, this));
}

void SettingsChoiceSheet::choose(int index)
{
    if (index < 0 || index >= choices_.size()) return;
    // Copied out of the list because closing may release the sheet and choices_ with it; after pop
    // only this local is touched. An out-of-range index does nothing, and an empty apply just
    // closes the sheet.
    const std::function<void()> apply = choices_.at(index).apply;
    // The sheet closes first (and is released); then the choice applies.
    NavigationUtils::pop(this);
    if (apply) apply();
}

void SettingsChoiceSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only the inset rounded area is filled. The 12 pixel rim stays unpainted, so the show
    // functions must pass a transparent sheet colour for the card to stand free.
    path.addRoundedRect(QRectF(rect()).adjusted(12, 12, -12, -12), 20, 20);
    p.fillPath(path, QuorvixColorsX::colors(this).cardBackground);
}

QList<SettingsChoiceSheet::Choice> SettingsChoiceSheet::themeChoices()
{
    const ThemeMode now = ThemeController::instance().current();
    const auto set = [](ThemeMode mode) { return [mode] { ThemeController::instance().setMode(mode); }; };
    return {
        {SettingsGlyphs::sun(), {}, strings().themeLight(), {}, now == ThemeMode::light, set(ThemeMode::light)},
        {SettingsGlyphs::moon(), {}, strings().themeDark(), {}, now == ThemeMode::dark, set(ThemeMode::dark)},
        {SettingsGlyphs::halfDisc(), {}, strings().themeSystem(), strings().themeSystemSubtitle(),
         now == ThemeMode::system, set(ThemeMode::system)},
    };
}

QList<SettingsChoiceSheet::Choice> SettingsChoiceSheet::languageChoices()
{
    const QString now = LanguageController::instance().languageCode();
    // The returned callback keeps the bare pointer, so the code must be a string literal or
    // otherwise outlive the sheet.
    const auto set = [](const char* code) {
        return [code] { LanguageController::instance().setLanguage(QString::fromLatin1(code)); };
    };
    // English is marked for every code other than es, so exactly one row is current: an empty or
    // unsupported code still marks English, and es marks Spanish alone.
    return {
        {{}, QStringLiteral("EN"), QStringLiteral("English"), {}, now != QStringLiteral("es"), set("en")},
        {{}, QStringLiteral("ES"), QStringLiteral(u"Español"), {}, now == QStringLiteral("es"), set("es")},
    };
}

void SettingsChoiceSheet::showTheme(QWidget* context)
{
    showQModalBottomSheet2(
        context, [] { return new SettingsChoiceSheet(strings().appearance(), themeChoices()); },
        QColor(Qt::transparent));
}

void SettingsChoiceSheet::showLanguage(QWidget* context)
{
    showQModalBottomSheet2(
        context, [] { return new SettingsChoiceSheet(strings().languageTitle(), languageChoices()); },
        QColor(Qt::transparent));
}
