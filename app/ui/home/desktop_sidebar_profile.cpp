#include "ui/home/desktop_sidebar_profile.h"

#include "di/injector.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/call/sip_call/sip_status_dialogs.h"
#include "utils/plain_text.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QToolTip>

namespace {

constexpr qreal kAvatarRadius = 19;
constexpr qreal kPadding = 12;
constexpr qreal kCardRadius = 12;
constexpr qreal kChipHeight = 34;

// The first character of `word` (a whole code point), upper-cased.
QString firstLetter(const QString& word)
{
    if (word.isEmpty()) return {};
    const int length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return word.left(length).toUpper();
}

} // namespace

DesktopSidebarProfile::DesktopSidebarProfile(bool compact, QWidget* parent) : QWidget(parent), compact_(compact)
{
    setObjectName(QStringLiteral("DesktopSidebarProfile"));
    setMouseTracking(true);
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(kTooltipMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, [this] {
        const QString text = tooltipText();
        if (compact_ && underMouse() && !text.isEmpty())
            QToolTip::showText(mapToGlobal(QPoint(width() + 6, height() / 2)), PlainText::toolTip(text), this);
    });
    updateLayout();
    loadUser();
    followLineStatus();
}

DesktopSidebarProfile::~DesktopSidebarProfile()
{
    lineSubscription_.cancel();
    if (lineBloc_) lineBloc_->dispose();
}

void DesktopSidebarProfile::followLineStatus()
{
    Injector* injector = Injector::instance();
    if (!injector || !injector->isRegistered<SipConnectingIndicatorBloC>()) return;
    lineBloc_ = injector->getNewBloc<SipConnectingIndicatorBloC>();
    QPointer<DesktopSidebarProfile> self(this);
    lineSubscription_ = lineBloc_->stream().listen([self](const SipConnectingInfoModel& model) {
        if (!self) return;
        LineStatus status;
        status.label = model.label.trimmed();
        status.voipMode = model.mode == CallMode::VOIP;
        status.dotColor = sipStatusDotColor(self, model);
        self->setLineStatus(status);
        const std::weak_ptr<SipConnectingIndicatorBloC> weak = self->lineBloc_;
        self->setOnStatusClicked([self, weak, model] {
            const auto bloc = weak.lock();
            if (self && bloc) showSipStatusDialog(self, bloc, model);
        });
    });
    lineBloc_->setup();
    lineBloc_->getExtensionInfo();
    lineBloc_->verifySipStatus();
}

QString DesktopSidebarProfile::initials(const QString& fullName)
{
    const QString trimmed = fullName.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("?");
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() < 2) return firstLetter(trimmed);
    return firstLetter(words.first()) + firstLetter(words.last());
}

void DesktopSidebarProfile::loadUser()
{
    Injector* injector = Injector::instance();
    if (!injector || !injector->isRegistered<UserRepository>()) return;
    try {
        const Result<User> result = injector->getDependency<UserRepository>()->currentUser();
        if (result.isSuccess()) {
            user_ = result.value();
            update();
        }
    } catch (...) {
        // No user: the card shows "?" and "—".
    }
}

void DesktopSidebarProfile::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    if (!compact_) {
        tooltipTimer_.stop();
        QToolTip::hideText();
    }
    updateLayout();
    update();
}

void DesktopSidebarProfile::setLineStatus(std::optional<LineStatus> status)
{
    status_ = std::move(status);
    updateLayout();
    update();
}

void DesktopSidebarProfile::updateLayout()
{
    if (compact_) setFixedSize(kCompactSize, kCompactSize);
    else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(chipText().isEmpty() ? kExpandedHeight - static_cast<int>(kChipHeight) - 12 : kExpandedHeight);
    }
    updateGeometry();
}

QString DesktopSidebarProfile::initialsText() const
{
    return user_ ? initials(user_->fullName()) : QStringLiteral("?");
}

QString DesktopSidebarProfile::nameText() const
{
    return user_ ? user_->fullName() : QStringLiteral(u"\u2014");
}

QString DesktopSidebarProfile::emailText() const
{
    return user_ ? user_->email.value_or(QString()) : QString();
}

QString DesktopSidebarProfile::chipText() const
{
    if (!status_) return {};
    const QString label = status_->label.trimmed();
    if (label.isEmpty()) return {};
    if (status_->voipMode) return CustomLocalizationsDelegate::stringsBase->extension() + QStringLiteral(": ") + label;
    return label;
}

QString DesktopSidebarProfile::tooltipText() const
{
    QStringList lines;
    if (user_) lines << user_->fullName();
    const QString chip = chipText();
    if (!chip.isEmpty()) lines << chip;
    return lines.join(QLatin1Char('\n'));
}

QSize DesktopSidebarProfile::sizeHint() const
{
    if (compact_) return {kCompactSize, kCompactSize};
    return {208, chipText().isEmpty() ? kExpandedHeight - static_cast<int>(kChipHeight) - 12 : kExpandedHeight};
}

QRectF DesktopSidebarProfile::avatarRect() const
{
    if (compact_)
        return {width() / 2.0 - kAvatarRadius, height() / 2.0 - kAvatarRadius, 2 * kAvatarRadius, 2 * kAvatarRadius};
    return {kPadding, kPadding, 2 * kAvatarRadius, 2 * kAvatarRadius};
}

QRectF DesktopSidebarProfile::chipRect() const
{
    if (compact_ || chipText().isEmpty()) return {};
    return {kPadding, avatarRect().bottom() + 12, width() - 2 * kPadding, kChipHeight};
}

QRect DesktopSidebarProfile::statusHitRect() const
{
    if (!status_) return {};
    if (compact_) return rect();
    return chipRect().toAlignedRect();
}

void DesktopSidebarProfile::paintAvatar(QPainter& p, const QPointF& center) const
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.setPen(Qt::NoPen);
    p.setBrush(DesktopUI::alpha(c.primary, 12));
    p.drawEllipse(center, kAvatarRadius, kAvatarRadius);
    p.setPen(c.primary);
    p.setFont(DesktopUI::font(14, 700));
    p.drawText(QRectF(center.x() - kAvatarRadius, center.y() - kAvatarRadius, 2 * kAvatarRadius, 2 * kAvatarRadius),
               Qt::AlignCenter, initialsText());
}

void DesktopSidebarProfile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (compact_) paintCompact(p);
    else paintFull(p);
}

void DesktopSidebarProfile::paintFull(QPainter& p)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.cardBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);

    const QRectF avatar = avatarRect();
    paintAvatar(p, avatar.center());

    const qreal textX = avatar.right() + 11;
    const qreal textWidth = width() - textX - kPadding;
    const QString email = emailText();
    const QFont nameFont = DesktopUI::font(14, 700);
    const QFont emailFont = DesktopUI::font(11.5);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal emailHeight = email.isEmpty() ? 0 : QFontMetricsF(emailFont).height();
    qreal y = avatar.center().y() - (nameHeight + emailHeight) / 2;
    p.setFont(nameFont);
    p.setPen(c.textHeading);
    p.drawText(QRectF(textX, y, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont).elidedText(nameText(), Qt::ElideRight, textWidth));
    if (!email.isEmpty()) {
        y += nameHeight;
        p.setFont(emailFont);
        p.setPen(c.textSecondary);
        p.drawText(QRectF(textX, y, textWidth, emailHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(emailFont).elidedText(email, Qt::ElideRight, textWidth));
    }

    const QString chip = chipText();
    if (chip.isEmpty()) return;
    const QRectF box = chipRect();
    p.setPen(Qt::NoPen);
    p.setBrush(c.fieldBackground);
    p.drawRoundedRect(box, 9, 9);
    const QPointF dot(box.left() + 12 + 4.5, box.center().y());
    p.setBrush(DesktopUI::alpha(status_->dotColor, 20));
    p.drawEllipse(dot, 8, 8);
    p.setBrush(status_->dotColor);
    p.drawEllipse(dot, 4.5, 4.5);
    const qreal chevron = 14;
    const qreal labelX = dot.x() + 4.5 + 8;
    const qreal labelWidth = box.right() - 10 - chevron - 6 - labelX;
    const QFont labelFont = DesktopUI::font(13, 600);
    p.setFont(labelFont);
    p.setPen(c.textHeading);
    p.drawText(QRectF(labelX, box.top(), labelWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(labelFont).elidedText(chip, Qt::ElideRight, labelWidth));
    static const DesktopGlyph forward = DesktopGlyph::fromSvgElements("<path d=\"M9 6l6 6-6 6\"/>");
    forward.paint(p, QRectF(box.right() - 10 - chevron, box.center().y() - chevron / 2, chevron, chevron),
                  c.textSecondary);
}

void DesktopSidebarProfile::paintCompact(QPainter& p)
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    const QRectF avatar = avatarRect();
    paintAvatar(p, avatar.center());
    if (!status_) return;
    const qreal dot = 12;
    const QPointF center(avatar.right() - dot / 2 + 1, avatar.bottom() - dot / 2 + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(c.cardBackground);
    p.drawEllipse(center, dot / 2 + 2, dot / 2 + 2);
    p.setBrush(status_->dotColor);
    p.drawEllipse(center, dot / 2, dot / 2);
}

void DesktopSidebarProfile::mouseMoveEvent(QMouseEvent* event)
{
    const bool clickable = statusHitRect().contains(event->position().toPoint());
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void DesktopSidebarProfile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && statusHitRect().contains(event->position().toPoint())
        && onStatusClicked_)
        onStatusClicked_();
    QWidget::mouseReleaseEvent(event);
}

void DesktopSidebarProfile::enterEvent(QEnterEvent* event)
{
    if (compact_) tooltipTimer_.start();
    QWidget::enterEvent(event);
}

void DesktopSidebarProfile::leaveEvent(QEvent* event)
{
    tooltipTimer_.stop();
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

void DesktopSidebarProfile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}
