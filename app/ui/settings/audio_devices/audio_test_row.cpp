/*
 * Draws a test button and, beside it, either a level bar with a hint or an empty filler. A press
 * is only reported to the callback; the row changes its look when its owner calls setRunning(),
 * and setLevel() then moves the bar. Text and colours both depend on running_, so setRunning()
 * stores it first and then goes through retext(), which ends in restyle(). A theme change needs
 * only the latter.
 */
#include "ui/settings/audio_devices/audio_test_row.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The level bar: 8 high, the track in the border colour, the filled part in
// the success colour.
class LevelBar : public QWidget {
public:
    explicit LevelBar(QWidget* parent) : QWidget(parent) { setFixedHeight(8); }
    void setLevel(double level)
    {
        level_ = std::clamp(level, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.border);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        if (level_ <= 0) return;
        p.setBrush(c.success);
        // At least 8 wide, so that the rounded ends of radius 4 keep their shape: on a bar 200
        // wide, level 0.5 fills 100, while 0.02 would give 4 and is drawn as 8.
        p.drawRoundedRect(QRectF(0, 0, std::max(8.0, width() * level_), height()), 4, 4);
    }

private:
    double level_ = 0;
};

QIcon glyphIcon(const DesktopGlyph& glyph, const QColor& color)
{
    // Twice the size in pixels with a ratio of 2, so the glyph is painted in 16 by 16 coordinates
    // and stays sharp on dense screens. The ratio has to be set before the painter opens.
    QPixmap pixmap(QSize(16, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    glyph.paint(p, QRectF(0, 0, 16, 16), color);
    // Ends painting before the pixmap is shared with the icon.
    p.end();
    return QIcon(pixmap);
}

}  // namespace

AudioTestRow::AudioTestRow(AudioTestMode mode, DesktopGlyph glyph, Texts texts, std::function<void()> pressed,
                           QWidget* parent)
    : QWidget(parent), mode_(mode), glyph_(std::move(glyph)), texts_(std::move(texts))
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(14);
    button_ = new QPushButton(this);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setIconSize(QSize(16, 16));
    button_->setMinimumHeight(34);
    connect(button_, &QPushButton::clicked, this, [pressed = std::move(pressed)] {
        if (pressed) pressed();
    });
    line->addWidget(button_, 0, Qt::AlignVCenter);

    levelBox_ = new QWidget(this);
    auto* levelColumn = new QVBoxLayout(levelBox_);
    levelColumn->setContentsMargins(0, 0, 0, 0);
    levelColumn->setSpacing(5);
    bar_ = new LevelBar(levelBox_);
    levelColumn->addWidget(bar_);
    TXText::Style hintStyle;
    hintStyle.size = 11;
    hintStyle.themeColor = &QuorvixColors::textSecondary;
    hint_ = new TXText(QString(), hintStyle, levelBox_);
    levelColumn->addWidget(hint_);
    line->addWidget(levelBox_, 1, Qt::AlignVCenter);
    // Takes the free width while the level box is hidden, which keeps the button at the left.
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(filler, 1);
    levelBox_->hide();
    connect(&AnimatedAppTheme::instance(), &AnimatedAppTheme::themeApplied, this, [this] { restyle(); });
    retext();
}

void AudioTestRow::setRunning(bool running)
{
    running_ = running;
    levelBox_->setVisible(running);
    // Item 2 is the filler, after the button and the level box; a widget inserted before it would
    // shift this index.
    if (QLayout* l = layout()) l->itemAt(2)->widget()->setVisible(!running);
    // Clears the bar, so the next run does not open with the last level of this one.
    if (!running) setLevel(0);
    retext();
}

void AudioTestRow::setLevel(double level)
{
    // Kept as given, while the bar limits its own copy to 0 to 1: after 1.3, level() returns 1.3
    // and the bar is full.
    level_ = level;
    // The cast holds because bar_ is only ever set to a LevelBar, a type known in this source
    // alone.
    static_cast<LevelBar*>(bar_)->setLevel(level);
}

QString AudioTestRow::buttonText() const
{
    return button_->text();
}

void AudioTestRow::retext()
{
    button_->setText(running_ ? strings().audioTestStop() : texts_.label());
    hint_->setText(texts_.hint());
    restyle();
}

// The colours are written into the icon and the style sheet as fixed values, so this must run
// again whenever the theme or the running state changes.
void AudioTestRow::restyle()
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    const QColor ink = running_ ? c.error : c.primary;
    const QColor outline = running_ ? c.error : c.border;
    button_->setIcon(glyphIcon(running_ ? SettingsGlyphs::stop() : glyph_, ink));
    button_->setFont(KitFont::font(13, 600));
    // HexArgb keeps the alpha, which a plain name() drops. The hover fill is the ink at alpha 20
    // of 255, about 8 percent: #336699 becomes #14336699.
    button_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                          " border-radius: 10px; padding: 6px 14px; }"
                                          "QPushButton:hover { background: %3; }")
                               .arg(ink.name(), outline.name(QColor::HexArgb),
                                    QColor(ink.red(), ink.green(), ink.blue(), 20).name(QColor::HexArgb)));
}
