#include "ui/base/notices/app_toast.h"

#include "ui/common/navigation/app_navigator.h"
#include "utils/one_shot_timer_impl.h"

#include <QCoreApplication>

namespace {

struct ToastState {
    QPointer<ToastView> entry;
    std::unique_ptr<OneShotTimer> timer;
    std::function<std::unique_ptr<OneShotTimer>()> factory;
};

ToastState& state()
{
    static ToastState s;
    return s;
}

} // namespace

void AppToast::setTimerFactory(std::function<std::unique_ptr<OneShotTimer>()> factory)
{
    dismiss();
    state().factory = std::move(factory);
    state().timer.reset();
}

ToastView* AppToast::current()
{
    return state().entry.data();
}

void AppToast::dismiss()
{
    ToastState& s = state();
    // The timer is kept: dismiss() also runs from inside its action.
    if (s.timer) s.timer->cancel();
    if (s.entry) {
        s.entry->hide();
        s.entry->deleteLater();
    }
    s.entry = nullptr;
}

bool AppToast::showToast(const QString& message, const Options& options)
{
    AppNavigator* navigator = AppNavigator::global();
    QWidget* window = navigator ? navigator->window() : nullptr;
    if (!window) return false;
    dismiss();
    ToastView::Look look;
    look.background = options.backgroundColor.value_or(QColor(0, 0, 0, qRound(255 * 0.87)));
    look.textColor = options.textColor.value_or(QColor(Qt::white));
    look.fontSize = options.fontSize.value_or(14);
    look.gravity = options.gravity.value_or(ToastView::Gravity::bottom);
    ToastState& s = state();
    static const bool quitHooked = [] {
        // No toast timer may outlive the event loop.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { AppToast::dismiss(); });
        return true;
    }();
    Q_UNUSED(quitHooked);
    s.entry = new ToastView(message, look, window);
    s.entry->show();
    if (!s.timer) s.timer = s.factory ? s.factory() : std::make_unique<OneShotTimerImpl>();
    const int duration = options.toastLength.value_or(Length::shortLength) == Length::longLength ? kLongMs : kShortMs;
    s.timer->start(duration, [] { dismiss(); });
    return true;
}
