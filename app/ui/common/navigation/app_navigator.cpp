#include "ui/common/navigation/app_navigator.h"

namespace {
QPointer<AppNavigator> globalNavigator;
}

AppNavigator::AppNavigator(QWidget* parent) : QStackedWidget(parent)
{
    if (!globalNavigator) globalNavigator = this;
}

AppNavigator::~AppNavigator()
{
    if (globalNavigator == this) globalNavigator = nullptr;
}

AppNavigator* AppNavigator::global()
{
    return globalNavigator.data();
}

void AppNavigator::push(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    routes_.push_back({page, std::move(onResult)});
    addWidget(page);
    setCurrentWidget(page);
    emit pageShown(page);
}

void AppNavigator::pushReplacement(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    std::optional<Route> old;
    if (!routes_.empty()) {
        old = routes_.back();
        routes_.pop_back();
    }
    push(page, std::move(onResult));
    if (old) removeRoute(*old, QVariant());
}

void AppNavigator::pushAndRemoveAll(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    std::vector<Route> old = std::move(routes_);
    routes_.clear();
    push(page, std::move(onResult));
    for (auto it = old.rbegin(); it != old.rend(); ++it) removeRoute(*it, QVariant());
}

bool AppNavigator::pop(const QVariant& result)
{
    if (routes_.size() <= 1) return false;
    Route route = routes_.back();
    routes_.pop_back();
    if (QWidget* below = top()) {
        setCurrentWidget(below);
        emit pageShown(below);
    }
    removeRoute(route, result);
    return true;
}

void AppNavigator::removeRoute(Route route, const QVariant& result)
{
    if (route.page) {
        removeWidget(route.page);
        route.page->deleteLater();
    }
    if (route.onResult) route.onResult(result);
}

void pushGlobal(QWidget* page, AppNavigator::ResultCallback onResult)
{
    if (AppNavigator* nav = AppNavigator::global()) nav->push(page, std::move(onResult));
    else if (page) page->deleteLater();
}

void pushReplacementGlobal(QWidget* page, AppNavigator::ResultCallback onResult)
{
    if (AppNavigator* nav = AppNavigator::global()) nav->pushReplacement(page, std::move(onResult));
    else if (page) page->deleteLater();
}

void popGlobal(const QVariant& result)
{
    if (AppNavigator* nav = AppNavigator::global()) nav->pop(result);
}
