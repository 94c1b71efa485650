/*
 * Draws the card for the current domain and, on a left click, opens a popup menu with one radio
 * row per domain. Domains are told apart by name: the card's label, the marked row and the value
 * given to the chosen callback all go by domainName. Choosing a row only closes the menu and
 * reports the name; the card keeps showing the old domain until setDomains is called again.
 */
#include "ui/settings/settings_domain_card.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/settings/settings_entry_state.h"
#include "ui/settings/settings_glyphs.h"
#include "ui/settings/settings_tap_row.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidgetAction>

namespace {

constexpr int kItemHeight = 48;

// One domain of the menu: a radio mark and the label, bold in the primary
// colour for the current domain.
class DomainMenuItem : public SettingsTapRow {
public:
    DomainMenuItem(QString text, bool current, std::function<void()> onChoose, QWidget* parent)
        : SettingsTapRow(parent), text_(std::move(text)), current_(current)
    {
        setAction(std::move(onChoose));
        setHighlight({&QuorvixColors::border, 0.5, 0, {}});
        setFixedHeight(kItemHeight);
        setAccessibleName(text_);
    }

    QSize sizeHint() const override { return QSize(240, kItemHeight); }

protected:
    void paintContent(QPainter& p, const QuorvixColors& c) override
    {
        // An 18 pixel box: the ring is inset by 1 on each side, leaving 16, and the dot by 5,
        // leaving 8.
        const QRectF mark(16, (height() - 18) / 2.0, 18, 18);
        p.setPen(QPen(current_ ? c.primary : c.textSecondary, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (current_) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawEllipse(mark.adjusted(5, 5, -5, -5));
        }
        const QFont font = KitFont::font(13, current_ ? 700 : 400);
        p.setFont(font);
        p.setPen(current_ ? c.primary : c.textPrimary);
        const QRect textBox(46, 0, width() - 46 - 14, height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text_, Qt::ElideRight, textBox.width()));
    }

private:
    QString text_;
    bool current_;
};

} // namespace

SettingsDomainCard::SettingsDomainCard(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsDomainCard::setDomains(const QList<Domain>& domains, const QString& currentName)
{
    domains_ = domains;
    currentName_ = currentName;
    update();
}

// The first domain with the current name supplies the label. A name missing from the list is shown
// as it is, and before the first setDomains the result is empty.
QString SettingsDomainCard::label() const
{
    for (const Domain& domain : domains_)
        if (domain.domainName == currentName_)
            return SettingsEntryState::domainLabel(domain, SettingsEntryState::kCardLabelLimit);
    return currentName_;
}

// Keeps the order and count of domains_, since openMenu reads both lists with one index.
QStringList SettingsDomainCard::menuTexts() const
{
    QStringList texts;
    for (const Domain& domain : domains_)
        texts << SettingsEntryState::domainLabel(domain, SettingsEntryState::kMenuLabelLimit);
    return texts;
}

// Builds a new menu on each call and returns at once, as popup does not wait for a choice. The
// menu deletes itself on closing, so a caller must not use the returned pointer after that.
QMenu* SettingsDomainCard::openMenu()
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px 0; }")
            .arg(c.popupBackground.name(QColor::HexArgb), c.border.name(QColor::HexArgb)));
    menu->setFixedWidth(width());
    QPointer<QMenu> guard(menu);
    QPointer<SettingsDomainCard> self(this);
    const QStringList texts = menuTexts();
    for (int i = 0; i < domains_.size(); ++i) {
        const QString name = domains_.at(i).domainName;
        // Holds guarded pointers and its own copy of the name, because setDomains may replace the
        // list, or the card may be destroyed, while the menu is open. The menu is closed before
        // the callback runs, so whatever the callback does starts with the menu already dismissed.
        auto choose = [guard, self, name] {
            if (guard) guard->close();
            if (self && self->chosen_) self->chosen_(name);
        };
        auto* action = new QWidgetAction(menu);
        action->setText(texts.at(i));
        action->setDefaultWidget(new DomainMenuItem(texts.at(i), name == currentName_, choose, menu));
        // The row widget runs choose on its own click; this connection sends a trigger of the
        // action itself down the same path.
        connect(action, &QAction::triggered, menu, choose);
        menu->addAction(action);
    }
    // At the hinted card height of 64 the menu starts 14 pixels above the card's bottom edge and
    // overlaps it.
    menu->popup(mapToGlobal(QPoint(0, 50)));
    return menu;
}

void SettingsDomainCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    QPainterPath path;
    // Half a pixel inward puts the 1 pixel outline fully inside the widget; on the bare rect its
    // outer half would be clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, c.cardBackground);
    if (hovered_) {
        QColor hover = c.border;
        hover.setAlphaF(0.35);
        p.fillPath(path, hover);
    }
    p.setPen(QPen(c.border, 1));
    p.drawPath(path);
    const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
    QColor tint = c.primary;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(tile, 9, 9);
    SettingsGlyphs::domain().paint(p, tile.adjusted(8, 8, -8, -8), c.primary);
    const int left = 14 + 36 + 14;
    // Leaves out the right margin of 14, the chevron of 20 and a gap of 10. At width 400 the text
    // starts at 64 and is 292 wide, so it ends at 356, with the chevron at 366.
    const int textWidth = width() - left - 14 - 20 - 10;
    const QFont captionFont = KitFont::font(11, 500);
    const QFont labelFont = KitFont::font(14, 600);
    const QFontMetrics cm(captionFont);
    const QFontMetrics lm(labelFont);
    const int block = cm.height() + 2 + lm.height();
    int y = (height() - block) / 2;
    p.setFont(captionFont);
    p.setPen(c.textSecondary);
    p.drawText(QRect(left, y, textWidth, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               CustomLocalizationsDelegate::stringsBase->location());
    y += cm.height() + 2;
    p.setFont(labelFont);
    p.setPen(c.textPrimary);
    p.drawText(QRect(left, y, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               lm.elidedText(label(), Qt::ElideRight, textWidth));
    SettingsGlyphs::chevronUpDown().paint(p, QRectF(width() - 14 - 20, (height() - 20) / 2.0, 20, 20),
                                          c.textSecondary);
}

void SettingsDomainCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card opens nothing, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openMenu();
    QWidget::mouseReleaseEvent(event);
}

void SettingsDomainCard::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsDomainCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}
