#pragma once

#include "ui/common/navigation/app_navigator.h"

#include <QVariant>

class QWidget;

// Navigation from inside a screen. `context` is any widget of the screen;
// the navigator used is the nearest one holding it. Without one nothing is
// opened and the page is released.
class NavigationUtils {
public:
    using ResultCallback = AppNavigator::ResultCallback;

    // Opens `page` as a modal desktop sheet. `onResult` receives the value the
    // page closes with (an empty value when closed without one), unless
    // `context` is gone by then.
    static bool push(QWidget* context, QWidget* page, ResultCallback onResult = {});
    // Replaces the route of `context` (normally the top one) with `page`
    // shown full-window.
    static bool pushReplacement(QWidget* context, QWidget* page);
    // Shows `page` full-window and removes every route below it, so it is
    // alone on the stack. `leaving` is the page the user is leaving.
    static bool pushAndRemoveUntil(QWidget* context, QWidget* page, QWidget* leaving = nullptr,
                                   ResultCallback onResult = {});
    // Closes the top route of the nearest navigator with `result`.
    static void pop(QWidget* context, const QVariant& result = {});
    // Closes the top route as the back action does; the page may refuse.
    static bool maybePop(QWidget* context, const QVariant& result = {});
};
