/*
 * Builds the whole help page in its constructor: a settings frame whose column takes a badge, a
 * headline, an introduction, the numbered steps and a note, and a footer with one button below it.
 * The badge, the step circles and the note box are small widgets that paint themselves and read
 * the theme colours at each repaint. The button's colour and icon, in contrast, are made once,
 * while the page is built. The page keeps no state beyond the button pointer; a click goes
 * straight to the auto-start plugin.
 */
#include "ui/settings/background_calls_settings_page.h"

#include "plugins/oem_autostart_plugin.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The 96-px circle with the ringing phone.
class RingBadge : public QWidget {
public:
    // The size is fixed because paintEvent places the glyph with constants that fit 96 px only.
    explicit RingBadge(QWidget* parent) : QWidget(parent) { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = QuorvixColorsX::colors(this).primary;
        QColor fill = primary;
        // Only this copy becomes 10 % opaque; `primary` stays solid for the glyph drawn over it.
        fill.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        // 25 + 46 + 25 = 96, so the 46-px glyph sits in the middle of the circle.
        SettingsGlyphs::phoneRing().paint(p, QRectF(25, 25, 46, 46), primary);
    }
};

// A step's number in a 26-px circle.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuorvixColorsX::colors(this).primary);
        p.drawEllipse(rect());
        // The pen was switched off for the circle; text is drawn with the pen, so without this
        // line the number would not appear.
        p.setPen(Qt::white);
        p.setFont(KitFont::font(13, 700));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

// The note box: bar background, an information icon and the note.
class NoteBox : public QWidget {
public:
    explicit NoteBox(const QString& text, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        // The left margin, 42 px, leaves room for the icon that paintEvent draws: 14 px inset, 18
        // px icon, 10 px gap. It has to change together with the icon's rectangle there.
        row->setContentsMargins(14 + 18 + 10, 14, 14, 14);
        TXText::Style style;
        style.size = 12.5;
        style.themeColor = &QuorvixColors::textSecondary;
        style.overflow = TXText::Overflow::clip;
        row->addWidget(new TXText(text, style, this), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, c.barBackground);
        SettingsGlyphs::info().paint(p, QRectF(14, 14, 18, 18), c.textSecondary);
    }
};

} // namespace

BackgroundCallsSettingsPage::BackgroundCallsSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BackgroundCallsSettingsPage"));
    // The strings are dereferenced unchecked, so `stringsBase` must be set before the page is
    // built.
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    const SettingsSheet::Frame frame = SettingsSheet::frame(this, s.backgroundCallsSettings());
    QWidget* body = frame.body;
    QVBoxLayout* column = frame.column;
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    column->addWidget(new RingBadge(body), 0, Qt::AlignHCenter);
    TXText::Style headline;
    headline.size = 19;
    headline.weight = 700;
    headline.alignment = Qt::AlignCenter;
    headline.themeColor = &QuorvixColors::textHeading;
    headline.overflow = TXText::Overflow::clip;
    column->addWidget(new TXText(s.backgroundCallsHeadline(), headline, body));
    TXText::Style text;
    text.size = 14;
    text.themeColor = &QuorvixColors::textTertiary;
    text.overflow = TXText::Overflow::clip;
    column->addWidget(new TXText(s.backgroundCallsIntro(), text, body));
    const QString steps[] = {s.backgroundCallsStep1(), s.backgroundCallsStep2(), s.backgroundCallsStep3()};
    // The bound has to match the length of `steps`; i + 1 makes the circles count from 1 to 3.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        // Top alignment keeps the circle beside the first line when the step's text wraps over
        // several.
        row->addWidget(new StepNumber(i + 1, body), 0, Qt::AlignTop);
        row->addWidget(new TXText(steps[i], text, body), 1);
        column->addLayout(row);
    }
    column->addWidget(new NoteBox(s.backgroundCallsNote(), body));
    // Takes the height left over, so the content stays together at the top instead of spreading
    // out.
    column->addStretch(1);

    // The footer is a child of the page and goes into the frame's outer layout, not into the
    // column, so it is laid out apart from the help text.
    auto* foot = new QWidget(this);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(24, 8, 24, 20);
    button_ = new QPushButton(s.autoStartOpenSettings(), foot);
    // The style sheet below selects the button by this name; changing one without the other drops
    // the styling.
    button_->setObjectName(QStringLiteral("autoStartButton"));
    button_->setFixedHeight(52);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFont(KitFont::font(15, 600));
    const QColor primary = QuorvixColorsX::colors(this).primary;
    button_->setStyleSheet(QStringLiteral("#autoStartButton { background: %1; color: white; border: none;"
                                          " border-radius: 12px; }")
                               .arg(primary.name()));
    // 40 by 40 device pixels with a ratio of 2 make a 20 by 20 logical picture, which stays sharp
    // on high-density screens. The ratio is set before painting, so the glyph is drawn in logical
    // coordinates. The transparent fill is needed because a new pixmap's content is undefined.
    QPixmap gear(QSize(20, 20) * 2);
    gear.setDevicePixelRatio(2);
    gear.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter p(&gear);
        p.setRenderHint(QPainter::Antialiasing);
        SettingsGlyphs::gear().paint(p, QRectF(0, 0, 20, 20), Qt::white);
    }
    button_->setIcon(QIcon(gear));
    button_->setIconSize(QSize(20, 20));
    // The plugin's answer is ignored: whether or not the settings opened, the page stays as it is.
    connect(button_, &QPushButton::clicked, this, [] { OemAutostartPlugin::openSettings([](bool) {}); });
    footRow->addWidget(button_);
    frame.outer->addWidget(foot);
}

void BackgroundCallsSettingsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
}
