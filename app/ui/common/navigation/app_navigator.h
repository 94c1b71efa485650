#pragma once

#include <QColor>
#include "ui/common/navigation/page_picture.h"

#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

// The page stack of the application view. Full-window pages take the whole
// content area; sheets and bottom popups float over the dimmed pages below
// them. Closing a route hands its result to whoever opened it.
class AppNavigator : public QWidget {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant&)>;
    enum class RouteKind { Page, Sheet, BottomSheet, Dialog };

    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    // Full-window page routes. Over what was on screen, a new page comes in
    // with the page transition (DesktopPageTransition).
    void push(QWidget* page, ResultCallback onResult = {});
    void pushReplacement(QWidget* page, ResultCallback onResult = {});
    // Replaces the route that holds `current` with the full-window `page`
    // (the top route when none holds it). Under other routes the new page
    // takes the old one's place without being seen.
    void replaceRoute(QWidget* current, QWidget* page, ResultCallback onResult = {});
    // Pushes `page` and removes every route below it.
    void pushAndRemoveAll(QWidget* page, ResultCallback onResult = {});

    // A modal desktop sheet over the dimmed current route.
    void pushSheet(QWidget* page, ResultCallback onResult = {});
    // A card at the bottom of the window; a click outside closes it.
    void pushBottomSheet(QWidget* content, std::function<QColor()> background, ResultCallback onResult = {});
    // A dialog centred over the dimmed current route, at most `maxSize`; a
    // click outside closes it.
    void pushDialog(QWidget* content, QSize maxSize, ResultCallback onResult = {});

    // Closes the top route with `result`; the only full-window page is never
    // popped.
    bool pop(const QVariant& result = {});
    // Closes the top route as the back action does: the page may refuse by
    // ignoring the close event it is sent.
    bool maybePop(const QVariant& result = {});

    int depth() const { return static_cast<int>(routes_.size()); }
    // The page of the top route (for a sheet: the page inside it).
    QWidget* top() const { return routes_.empty() ? nullptr : routes_.back().page.data(); }
    RouteKind topKind() const { return routes_.empty() ? RouteKind::Page : routes_.back().kind; }
    // The widget that shows the top route (the page itself or its sheet view).
    QWidget* topView() const { return routes_.empty() ? nullptr : routes_.back().view.data(); }

    // The nearest navigator holding `widget` (the widget itself if it is one).
    static AppNavigator* of(const QWidget* widget);
    // The navigator of the application view, or null while none is mounted.
    static AppNavigator* global();

signals:
    void pageShown(QWidget* page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> page;
        QPointer<QWidget> view;
        ResultCallback onResult;
        RouteKind kind = RouteKind::Page;
        QPointer<QWidget> savedFocus;
        bool covered = false;
    };
    void addRoute(Route route);
    // What the navigator shows now, for the transition to the next page;
    // null when nothing is on screen.
    PagePicture::Paint snapshot();
    void transitionFrom(const PagePicture::Paint& leaving);
    void removeRoute(Route route, const QVariant& result);
    void releaseView(const Route& route);
    void restack();
    void cover(Route& route);
    void uncover(Route& route);
    bool isCovered(const QWidget* widget) const;

    std::vector<Route> routes_;
};

// Global navigation for code outside any screen. Without a mounted
// navigator they do nothing (the result callback is never called).
void pushGlobal(QWidget* page, AppNavigator::ResultCallback onResult = {});
void pushReplacementGlobal(QWidget* page, AppNavigator::ResultCallback onResult = {});
void popGlobal(const QVariant& result = {});
