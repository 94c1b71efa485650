#include "sip/desktop/desktop_incoming_call_card.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "utils/plain_text.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

constexpr int kPadding = 12;
constexpr int kLogo = 32;
constexpr int kButton = 34;
constexpr int kGap = 8;
const char* const kLogoAsset = ":/assets/images/logo.svg";

} // namespace

RoundAction::RoundAction(Kind kind, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), action_(std::move(action))
{
    setFixedSize(kButton, kButton);
    setCursor(Qt::PointingHandCursor);
    // The card is shown without taking the focus: its buttons take none either.
    setFocusPolicy(Qt::NoFocus);
    retext();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void RoundAction::retext()
{
    const StringsBase* strings = CustomLocalizationsDelegate::stringsBase;
    const QString label = kind_ == Kind::accept ? strings->accept() : strings->decline();
    setAccessibleName(label);
    setToolTip(PlainText::toolTip(label));
}

void RoundAction::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    QAbstractButton::changeEvent(event);
}

void RoundAction::paintEvent(QPaintEvent*)
{
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    QColor fill = kind_ == Kind::accept ? colors.success : colors.error;
    if (isDown()) fill = fill.darker(115);
    else if (underMouse()) fill = fill.lighter(108);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect());
    const QRectF box((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
    if (kind_ == Kind::decline) {
        // The handset turned down: hang up.
        p.translate(box.center());
        p.rotate(135);
        p.translate(-box.center());
    }
    DesktopGlyph::call().paint(p, box, Qt::white);
}

DesktopIncomingCallCard::DesktopIncomingCallCard(const IncomingCallCardData& data, std::function<void()> onAccept,
                                                 std::function<void()> onDecline, QWidget* parent)
    : DesktopWindowDragArea(parent), data_(data)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    decline_ = new RoundAction(RoundAction::Kind::decline, std::move(onDecline), this);
    accept_ = new RoundAction(RoundAction::Kind::accept, std::move(onAccept), this);
}

QString DesktopIncomingCallCard::titleText(const QString& name, const QString& number)
{
    return name.isEmpty() ? number : name;
}

QString DesktopIncomingCallCard::subtitleText(const QString& name, const QString& number)
{
    const QString incoming = CustomLocalizationsDelegate::stringsBase->incomingCall();
    if (number.isEmpty() || titleText(name, number).contains(number)) return incoming;
    return incoming + QStringLiteral(" · ") + number;
}

void DesktopIncomingCallCard::resizeEvent(QResizeEvent* event)
{
    DesktopWindowDragArea::resizeEvent(event);
    const int y = (height() - kButton) / 2;
    accept_->move(width() - kPadding - kButton, y);
    decline_->move(accept_->x() - kGap - kButton, y);
}

void DesktopIncomingCallCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void DesktopIncomingCallCard::paintEvent(QPaintEvent*)
{
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colors.popupBackground);

    // The logo in a white rounded box with a thin border.
    const QRectF logoBox(kPadding + 0.5, (height() - kLogo) / 2.0 + 0.5, kLogo - 1, kLogo - 1);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(logoBox, 7, 7);
    QSvgRenderer logo(QString::fromLatin1(kLogoAsset));
    if (logo.isValid()) logo.render(&p, logoBox.adjusted(4, 4, -4, -4));

    const int textLeft = kPadding + kLogo + 10;
    const int textRight = decline_->x() - 10;
    const int textWidth = std::max(0, textRight - textLeft);
    const QFont nameFont = DesktopUI::font(13, 600);
    const QFont lineFont = DesktopUI::font(11);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics lineMetrics(lineFont);
    const int total = nameMetrics.height() + 2 + lineMetrics.height();
    const int top = (height() - total) / 2;

    p.setFont(nameFont);
    p.setPen(colors.textPrimary);
    p.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(titleText(data_.callerName, data_.callerNumber), Qt::ElideRight, textWidth));
    p.setFont(lineFont);
    p.setPen(colors.textSecondary);
    p.drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, lineMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               lineMetrics.elidedText(subtitleText(data_.callerName, data_.callerNumber), Qt::ElideRight, textWidth));
}
