/*
 * Keeps a stack of routes and decides which of their widgets show and which one takes input. A
 * page push takes a picture of the screen for the transition, adds the route and lets restack()
 * settle visibility and focus; a removal calls the result callback last, once the stack is up to
 * date. An application-wide event filter keeps shortcuts and focus out of covered routes. In a
 * route, `page` is the widget the caller gave and `view` the one placed in the navigator, the same
 * one for full-window pages.
 */
#include "ui/common/navigation/app_navigator.h"

#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/desktop_modal_overlay.h"
#include "ui/common/navigation/desktop_page_transition.h"
#include "ui/common/navigation/desktop_sheet_route.h"
#include "ui/common/navigation/desktop_sheet_view.h"
#include "ui/common/navigation/page_picture.h"

#include <QApplication>
#include <QPainter>
#include <QAction>
#include <QCloseEvent>
#include <QShortcut>

#include <algorithm>

namespace {
QPointer<AppNavigator> globalNavigator;
}

AppNavigator::AppNavigator(QWidget* parent) : QWidget(parent)
{
    // The first navigator alive becomes the global one; another takes the role only if it is built
    // after that one is gone.
    if (!globalNavigator) globalNavigator = this;
    // Installed on the application because shortcut and focus events go to objects inside the
    // pages, not to the navigator.
    qApp->installEventFilter(this);
}

AppNavigator::~AppNavigator()
{
    if (globalNavigator == this) globalNavigator = nullptr;
}

AppNavigator* AppNavigator::global()
{
    return globalNavigator.data();
}

AppNavigator* AppNavigator::of(const QWidget* widget)
{
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<AppNavigator*>(w)) return nav;
    }
    return nullptr;
}

void AppNavigator::push(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    // Taken before addRoute(), which hides the pages this picture must show.
    const PagePicture::Paint leaving = snapshot();
    addRoute({page, page, std::move(onResult), RouteKind::Page, {}});
    transitionFrom(leaving);
}

void AppNavigator::pushSheet(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    DesktopSheetView* view = DesktopSheetRoute::build(page, this);
    addRoute({page, view, std::move(onResult), RouteKind::Sheet, {}});
    view->open();
}

void AppNavigator::pushBottomSheet(QWidget* content, std::function<QColor()> background, ResultCallback onResult)
{
    if (!content) return;
    auto* view = new DesktopBottomSheetView(content, std::move(background), this);
    addRoute({content, view, std::move(onResult), RouteKind::BottomSheet, {}});
    view->open();
}

void AppNavigator::pushDialog(QWidget* content, QSize maxSize, ResultCallback onResult)
{
    if (!content) return;
    auto* view = new DesktopDialogView(content, maxSize, this);
    addRoute({content, view, std::move(onResult), RouteKind::Dialog, {}});
    view->open();
}

void AppNavigator::pushReplacement(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    const PagePicture::Paint leaving = snapshot();
    std::vector<Route> old;
    if (!routes_.empty()) {
        old.push_back(std::move(routes_.back()));
        routes_.pop_back();
    }
    addRoute({page, page, std::move(onResult), RouteKind::Page, {}});
    // The old route goes only once the new one is in place, so its callback, called with an
    // invalid QVariant, finds the new page on top. A route below stays covered throughout and gets
    // no pageShown.
    for (auto& r : old) removeRoute(std::move(r), QVariant());
    transitionFrom(leaving);
}

void AppNavigator::replaceRoute(QWidget* current, QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    auto holds = [current](const Route& r) { return r.view && current && (r.view == current || r.view->isAncestorOf(current)); };
    const auto it = std::find_if(routes_.begin(), routes_.end(), holds);
    // With the route on top, or none found (a null `current` matches nothing), this is a plain
    // replacement with its transition.
    if (it == routes_.end() || std::next(it) == routes_.end()) {
        pushReplacement(page, std::move(onResult));
        return;
    }
    Route old = std::move(*it);
    *it = Route{page, page, std::move(onResult), RouteKind::Page, {}};
    page->setParent(this);
    page->setGeometry(rect());
    // Gives the new page the old view's place in the stacking order, below the routes over it; a
    // new child would otherwise lie on top. restack() then covers it, as its fresh Route starts
    // uncovered.
    page->stackUnder(old.view);
    restack();
    removeRoute(std::move(old), QVariant());
}

void AppNavigator::pushAndRemoveAll(QWidget* page, ResultCallback onResult)
{
    if (!page) return;
    const PagePicture::Paint leaving = snapshot();
    std::vector<Route> old = std::move(routes_);
    routes_.clear();
    addRoute({page, page, std::move(onResult), RouteKind::Page, {}});
    // Top route first, the order in which closing them one by one would run the callbacks.
    for (auto it = old.rbegin(); it != old.rend(); ++it) removeRoute(std::move(*it), QVariant());
    transitionFrom(leaving);
}

PagePicture::Paint AppNavigator::snapshot()
{
    if (routes_.empty() || !isVisible()) return {};
    // A page alone on screen that can paint its own picture needs no grab.
    if (routes_.size() == 1) {
        QWidget* page = routes_.back().view;
        const auto* pictured = dynamic_cast<const PagePicture*>(page);
        bool alone = pictured != nullptr;
        // Another visible child, such as a sheet still closing, means the page's own picture would
        // not match the screen; grab() is used then.
        for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            alone = alone && (child == page || !child->isVisible());
        if (alone) {
            if (PagePicture::Paint picture = pictured->picture()) return picture;
        }
    }
    return PagePicture::of(grab());
}

void AppNavigator::transitionFrom(const PagePicture::Paint& leaving)
{
    if (!leaving) return;
    (new DesktopPageTransition(leaving, this))->start();
}

bool AppNavigator::pop(const QVariant& result)
{
    if (routes_.empty()) return false;
    // A lone sheet or dialog can still be popped, which leaves the stack empty.
    if (routes_.size() == 1 && routes_.back().kind == RouteKind::Page) return false;
    Route route = std::move(routes_.back());
    routes_.pop_back();
    restack();
    if (QWidget* below = top()) emit pageShown(below);
    // Last, because the callback may push or pop in turn and must find routes_ without this route
    // and the one below already restored.
    removeRoute(std::move(route), result);
    return true;
}

bool AppNavigator::maybePop(const QVariant& result)
{
    if (routes_.empty()) return false;
    if (routes_.size() == 1 && routes_.back().kind == RouteKind::Page) return false;
    if (QWidget* page = top()) {
        QCloseEvent event;
        event.accept();
        // Sent straight to the page instead of calling close(), which would also hide it. The
        // event starts accepted, so a page that does not handle it lets itself be closed.
        QApplication::sendEvent(page, &event);
        if (!event.isAccepted()) return false;
    }
    return pop(result);
}

void AppNavigator::addRoute(Route route)
{
    QWidget* view = route.view;
    if (view->parentWidget() != this) view->setParent(this);
    view->setGeometry(rect());
    routes_.push_back(std::move(route));
    restack();
    view->show();
    // Above a closing overlay too, which is still a child though it has left routes_.
    view->raise();
    emit pageShown(routes_.back().page);
}

void AppNavigator::removeRoute(Route route, const QVariant& result)
{
    releaseView(route);
    if (route.onResult) route.onResult(result);
}

void AppNavigator::releaseView(const Route& route)
{
    if (!route.view) return;
    if (auto* overlay = qobject_cast<DesktopModalOverlay*>(route.view)) {
        overlay->close();  // plays the closing transition, then deletes itself
    } else {
        route.view->hide();
        // Deferred, since the pop may come from a handler of this very view.
        route.view->deleteLater();
    }
}

// Shows the routes from the top-most full-window page upwards; only the top
// route takes input, the ones under it keep their state and focus.
void AppNavigator::restack()
{
    int firstVisible = 0;
    // For the routes Page, Page, Sheet, Dialog this gives 1: route 0 is hidden, 1 to 3 are
    // visible, and only 3 is uncovered. Without a Page route it stays 0 and all of them show.
    for (int i = static_cast<int>(routes_.size()) - 1; i >= 0; --i) {
        if (routes_[i].kind == RouteKind::Page) {
            firstVisible = i;
            break;
        }
    }
    for (int i = 0; i < static_cast<int>(routes_.size()); ++i) {
        Route& r = routes_[i];
        if (!r.view) continue;
        const bool isTop = i == static_cast<int>(routes_.size()) - 1;
        if (isTop) uncover(r);
        else cover(r);
        r.view->setVisible(i >= firstVisible);
    }
}

void AppNavigator::cover(Route& route)
{
    if (route.covered) return;
    route.covered = true;
    // The route keeps its look and state; only its focus moves up to the
    // route above it, and comes back when it is uncovered.
    QWidget* focus = QApplication::focusWidget();
    // Done before restack() hides the view: Qt moves the focus off a widget being hidden, and
    // there would be nothing left to save.
    if (focus && route.view->isAncestorOf(focus)) {
        route.savedFocus = focus;
        focus->clearFocus();
    }
}

void AppNavigator::uncover(Route& route)
{
    if (!route.covered) return;
    route.covered = false;
    if (route.savedFocus) route.savedFocus->setFocus(Qt::OtherFocusReason);
    route.savedFocus = nullptr;
}

bool AppNavigator::isCovered(const QWidget* widget) const
{
    if (!widget) return false;
    // Goes by position, not by the `covered` flag. Comparing i + 1 ends the loop at once for an
    // empty stack, where size() - 1 would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < routes_.size(); ++i) {
        const QWidget* view = routes_[i].view;
        if (view && (view == widget || view->isAncestorOf(widget))) return true;
    }
    return false;
}

// While a route is covered, keyboard shortcuts that belong to it do nothing,
// and nothing in it takes the focus.
bool AppNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (routes_.size() > 1) {
        if (event->type() == QEvent::Shortcut) {
            if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
                if (isCovered(qobject_cast<QWidget*>(shortcut->parent()))) return true;
            } else if (auto* action = qobject_cast<QAction*>(watched)) {
                const QList<QObject*> owners = action->associatedObjects();
                for (QObject* owner : owners) {
                    // One covered owner is enough to drop the shortcut, even if the action also
                    // belongs to the top route.
                    if (auto* w = qobject_cast<QWidget*>(owner); w && isCovered(w)) return true;
                }
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWidgetType() && isCovered(w)) {
                if (QWidget* topWidget = topView()) {
                    // Queued so that the current focus change finishes first; with topWidget as
                    // context object, the call is dropped if that widget is deleted meanwhile. The
                    // FocusIn event itself still goes through.
                    QMetaObject::invokeMethod(
                        topWidget, [topWidget] { topWidget->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every direct child shows a route (or a sheet still closing): all of
    // them fill the navigator.
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) w->setGeometry(rect());
    }
}

void pushGlobal(QWidget* page, AppNavigator::ResultCallback onResult)
{
    // Takes over `page` either way: without a navigator it is deleted, so the caller must not use
    // it afterwards.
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
