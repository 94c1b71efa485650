#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// The page stack of the application view. A pushed page gets the whole
// content area; pop() closes the top page and hands its result to whoever
// pushed it.
class AppNavigator : public QStackedWidget {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant&)>;

    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    void push(QWidget* page, ResultCallback onResult = {});
    void pushReplacement(QWidget* page, ResultCallback onResult = {});
    // Pushes `page` and removes every page below it.
    void pushAndRemoveAll(QWidget* page, ResultCallback onResult = {});
    // Closes the top page with `result`; the first page is never popped.
    bool pop(const QVariant& result = {});
    int depth() const { return static_cast<int>(routes_.size()); }
    QWidget* top() const { return routes_.empty() ? nullptr : routes_.back().page.data(); }

    // The navigator of the application view, or null while none is mounted.
    static AppNavigator* global();

signals:
    void pageShown(QWidget* page);

private:
    struct Route {
        QPointer<QWidget> page;
        ResultCallback onResult;
    };
    void removeRoute(Route route, const QVariant& result);

    std::vector<Route> routes_;
};

// Global navigation for code outside any screen. Without a mounted
// navigator they do nothing (the result callback is never called).
void pushGlobal(QWidget* page, AppNavigator::ResultCallback onResult = {});
void pushReplacementGlobal(QWidget* page, AppNavigator::ResultCallback onResult = {});
void popGlobal(const QVariant& result = {});
