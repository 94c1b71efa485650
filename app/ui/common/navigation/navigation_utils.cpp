/*
 * Finds the navigator around a widget and forwards each request to it. The opening calls take over
 * the page: it goes to the navigator or, if there is none, is released, so a caller must not use
 * it after false.
 */
#include "ui/common/navigation/navigation_utils.h"

#include <QPointer>
#include <QWidget>

namespace {

// A null answer means the page is already scheduled for deletion.
AppNavigator* navigatorFor(QWidget* context, QWidget* page)
{
    AppNavigator* nav = AppNavigator::of(context);
    if (!nav && page) page->deleteLater();
    return nav;
}

// The caller hears the result only while its widget still exists.
AppNavigator::ResultCallback guarded(QWidget* context, AppNavigator::ResultCallback onResult)
{
    if (!onResult) return {};
    // The pointer turns null when the widget is destroyed, so a late result is dropped instead of
    // calling into a screen that has gone.
    QPointer<QWidget> alive(context);
    return [alive, onResult = std::move(onResult)](const QVariant& result) {
        if (alive) onResult(result);
    };
}

}  // namespace

bool NavigationUtils::push(QWidget* context, QWidget* page, ResultCallback onResult)
{
    if (!page) return false;
    AppNavigator* nav = navigatorFor(context, page);
    if (!nav) return false;
    nav->pushSheet(page, guarded(context, std::move(onResult)));
    return true;
}

bool NavigationUtils::pushReplacement(QWidget* context, QWidget* page)
{
    if (!page) return false;
    AppNavigator* nav = navigatorFor(context, page);
    if (!nav) return false;
    // The context is passed on because it identifies the route to replace, which need not be the
    // top one.
    nav->replaceRoute(context, page);
    return true;
}

bool NavigationUtils::pushAndRemoveUntil(QWidget* context, QWidget* page, QWidget* leaving, ResultCallback onResult)
{
    Q_UNUSED(leaving);
    if (!page) return false;
    AppNavigator* nav = navigatorFor(context, page);
    if (!nav) return false;
    // The new page's result outlives every page removed here, `context` too.
    nav->pushAndRemoveAll(page, std::move(onResult));
    return true;
}

void NavigationUtils::pop(QWidget* context, const QVariant& result)
{
    if (AppNavigator* nav = AppNavigator::of(context)) nav->pop(result);
}

bool NavigationUtils::maybePop(QWidget* context, const QVariant& result)
{
    AppNavigator* nav = AppNavigator::of(context);
    // False means either that there is no navigator or that it did not pop.
    return nav && nav->maybePop(result);
}
