#pragma once

#include "ui/base/notices/toast_view.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OneShotTimer;

// Short notices over the whole window. At most one toast is on screen: a new
// one replaces the old at once. A short toast stays 2 s, a long one 3.5 s.
class AppToast {
public:
    enum class Length { shortLength, longLength };

    struct Options {
        std::optional<QColor> backgroundColor; // black at 87 %
        std::optional<qreal> fontSize;         // 14
        std::optional<ToastView::Gravity> gravity;
        std::optional<QColor> textColor;       // white
        std::optional<Length> toastLength;
    };

    static constexpr int kShortMs = 2000;
    static constexpr int kLongMs = 3500;

    // Shows `message`; false (and nothing shown) when no application view
    // is mounted yet.
    static bool showToast(const QString& message, const Options& options = {});
    // Removes the toast on screen, if any.
    static void dismiss();
    // The toast on screen, or null.
    static ToastView* current();

    // Replaces the timers that remove toasts (null: the event loop's).
    static void setTimerFactory(std::function<std::unique_ptr<OneShotTimer>()> factory);
};
