#include "ui/base/notices/snack_bar_view.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace {
constexpr char kHostProperty[] = "quorvixSnackBar";
constexpr char kAreaProperty[] = "quorvixNoticeArea";
constexpr int kPadRight = 10;
constexpr qreal kBarWidth = 1.5;
constexpr int kGap = 10;
constexpr int kTextPadV = 14;
} // namespace

SnackBarView::SnackBarView(const QString& message, QWidget* host, QWidget* area)
    : QWidget(host), message_(message), timer_(new QTimer(this)), area_(area != host ? area : nullptr)
{
    if (SnackBarView* old = shownIn(host)) old->dismiss();
    host->setProperty(kHostProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    setFont(KitFont::font(font(), 13));
    host->installEventFilter(this);
    if (area_) area_->installEventFilter(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SnackBarView::dismiss);
    timer_->start(kDurationMs);
    place();
    raise();
}

SnackBarView::~SnackBarView()
{
    // The caller may delete the snackbar it was handed: the window must not
    // keep pointing at it.
    if (QWidget* host = parentWidget(); host && host->property(kHostProperty).value<QObject*>() == this)
        host->setProperty(kHostProperty, QVariant());
}

SnackBarView* SnackBarView::shownIn(const QWidget* host)
{
    if (!host) return nullptr;
    auto* view = qobject_cast<SnackBarView*>(host->property(kHostProperty).value<QObject*>());
    return view && view->isVisibleTo(const_cast<QWidget*>(host)) ? view : nullptr;
}

void SnackBarView::dismiss()
{
    timer_->stop();
    hide();
    if (QWidget* host = parentWidget(); host && host->property(kHostProperty).value<QObject*>() == this)
        host->setProperty(kHostProperty, QVariant());
    deleteLater();
}

int SnackBarView::barHeight() const
{
    const QWidget* host = parentWidget();
    return host ? qRound(host->window()->height() * 0.1) : 0;
}

void SnackBarView::markNoticeArea(QWidget* area)
{
    if (area) area->setProperty(kAreaProperty, true);
}

QWidget* SnackBarView::noticeAreaOf(QWidget* context)
{
    for (QWidget* w = context; w && !w->isWindow(); w = w->parentWidget())
        if (w->property(kAreaProperty).toBool()) return w;
    return nullptr;
}

QRect SnackBarView::span() const
{
    const QWidget* host = parentWidget();
    if (!host) return QRect(0, 0, 400, 0);
    if (area_ && area_->isVisibleTo(host) && host->isAncestorOf(area_))
        return QRect(area_->mapTo(host, QPoint(0, 0)), area_->size());
    return host->rect();
}

QSize SnackBarView::sizeHint() const
{
    const int width = span().width();
    const int textWidth = std::max(1, width - kPadRight - static_cast<int>(kBarWidth) - kGap);
    const QRect text = QFontMetrics(font()).boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, message_);
    return {width, std::max(barHeight(), text.height() + 2 * kTextPadV)};
}

void SnackBarView::place()
{
    QWidget* host = parentWidget();
    if (!host) return;
    const QSize size = sizeHint();
    const QRect area = span();
    setGeometry(area.left(), area.bottom() + 1 - size.height(), area.width(), size.height());
}

void SnackBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QuorvixColorsX::colors(this).primary);
    const int bar = barHeight();
    painter.fillRect(QRectF(0, (height() - bar) / 2.0, kBarWidth, bar), Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const int left = static_cast<int>(std::ceil(kBarWidth)) + kGap;
    painter.drawText(rect().adjusted(left, 0, -kPadRight, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, message_);
}

bool SnackBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) place();
        if (event->type() == QEvent::ChildAdded) raise();
    } else if (watched == area_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) place();
    }
    return QWidget::eventFilter(watched, event);
}
