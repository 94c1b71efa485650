/*
 * Paints a gradient button whose look and behaviour follow one derived state. setAction and
 * setBusy change the inputs, state() combines them, and refresh() updates the cursor, the spinner
 * and the painting. The label and a trailing arrow or spinner are centred as one group, with
 * trailingRect() as the shared source of their position.
 */
#include "ui/login/login_submit_button.h"

#include "ui/base/kit_font.h"
#include "ui/base/list/circular_progress.h"
#include "ui/login/login_palette.h"
#include "ui/login/login_svg.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTrailingSize = 16;
constexpr int kTrailingGap = 8;
}  // namespace

LoginSubmitButton::LoginSubmitButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent),
      spinner_(new CircularProgress(kTrailingSize, 2, [] { return QColor(Qt::white); }, this))
{
    setText(label);
    setFont(KitFont::font(font(), 14, 600));
    // The widget is taller than the button, leaving a strip below it for the glow.
    setFixedHeight(kHeight + kGlowRoom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    spinner_->hide();
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The state isn't passed on to Qt's own enabled flag, so clicks still arrive while busy or
        // without an action and are dropped here.
        if (state() == State::enabled && action_) action_();
    });
    refresh();
}

void LoginSubmitButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    refresh();
}

void LoginSubmitButton::setBusy(bool busy)
{
    if (busy_ == busy) return;
    busy_ = busy;
    refresh();
}

void LoginSubmitButton::setLabel(const QString& label)
{
    setText(label);
    // A new label has a new width, which shifts the centred group, so the spinner has to move with
    // it.
    spinner_->move(trailingRect().topLeft().toPoint());
    update();
}

// For a width of 300 and a label of 60, the group is 60 + 8 + 16 = 84 wide and starts at 108,
// which puts the trailing square at 176.
QRectF LoginSubmitButton::trailingRect() const
{
    const qreal labelWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal left = (width() - (labelWidth + kTrailingGap + kTrailingSize)) / 2;
    return {left + labelWidth + kTrailingGap, (kHeight - kTrailingSize) / 2.0, qreal(kTrailingSize),
            qreal(kTrailingSize)};
}

void LoginSubmitButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    spinner_->move(trailingRect().topLeft().toPoint());
}

// Busy wins over the action, which is kept meanwhile, so the button is enabled again once the work
// ends.
LoginSubmitButton::State LoginSubmitButton::state() const
{
    if (busy_) return State::busy;
    return action_ ? State::enabled : State::disabled;
}

qreal LoginSubmitButton::fillOpacity() const
{
    switch (state()) {
    case State::enabled: return 1.0;
    case State::busy: return 0.85;
    case State::disabled: return 0.7;
    }
    return 1.0;
}

bool LoginSubmitButton::hasGlow() const
{
    return state() == State::enabled;
}

bool LoginSubmitButton::hitButton(const QPoint& pos) const
{
    // Leaves out the glow strip, so a click below the visible button does nothing.
    return QRect(0, 0, width(), kHeight).contains(pos);
}

void LoginSubmitButton::refresh()
{
    const State s = state();
    switch (s) {
    case State::enabled: setCursor(Qt::PointingHandCursor); break;
    case State::busy: setCursor(Qt::WaitCursor); break;
    case State::disabled: setCursor(Qt::ForbiddenCursor); break;
    }
    spinner_->setVisible(s == State::busy);
    update();
}

QSize LoginSubmitButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A label of 60 gives 60 + 8 + 16 + 48 = 132, where 48 is the padding of both sides together.
    return {static_cast<int>(metrics.horizontalAdvance(text())) + kTrailingGap + kTrailingSize + 48, kHeight + kGlowRoom};
}

QSize LoginSubmitButton::minimumSizeHint() const
{
    return {kTrailingSize + 48, kHeight + kGlowRoom};
}

void LoginSubmitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const State s = state();
    const QRectF button(0, 0, width(), kHeight);
    if (s == State::enabled) {
        // The indigo glow: layers of a faint shape, a little under the button.
        p.setPen(Qt::NoPen);
        p.setBrush(LoginPalette::withAlpha(LoginPalette::brandStart(), 7));
        // Inset by 10 at the top and sides and then lowered by 6, so the glow shows mainly under
        // the button, which is painted over it.
        const QRectF core = button.adjusted(10, 10, -10, 0).translated(0, 6);
        // Six layers at 7 percent overlap, so the middle builds up to about 35 percent and the
        // edge fades out.
        for (int grow = 0; grow <= 5; ++grow)
            p.drawRoundedRect(core.adjusted(-grow, -grow, grow, grow), kRadius + grow, kRadius + grow);
    }
    QPainterPath shape;
    shape.addRoundedRect(button, kRadius, kRadius);
    // Applies to the button's shape alone; it is reset below so that the label and icon stay fully
    // opaque.
    p.setOpacity(fillOpacity());
    if (s == State::disabled) {
        p.fillPath(shape, LoginPalette::disabledButton());
    } else {
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, LoginPalette::brandStart());
        gradient.setColorAt(1, LoginPalette::brandEnd());
        p.fillPath(shape, gradient);
    }
    p.setOpacity(1.0);

    // The label and, after it, the arrow or the spinner, centred together.
    const QRectF trailing = trailingRect();
    const qreal labelWidth = QFontMetricsF(font()).horizontalAdvance(text());
    p.setFont(font());
    p.setPen(Qt::white);
    // The extra 1 of width keeps rounding from cutting off the last letter.
    p.drawText(QRectF(trailing.left() - kTrailingGap - labelWidth, 0, labelWidth + 1, kHeight),
               Qt::AlignVCenter | Qt::AlignLeft, text());
    // While busy the spinner, a child widget, sits in this same place.
    if (s != State::busy) LoginSvg::paint(p, LoginSvg::kArrow, trailing, Qt::white);
    if (hasFocus() && s != State::disabled) {
        p.setPen(QPen(LoginPalette::withAlpha(Qt::white, 60), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(button.adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
}
