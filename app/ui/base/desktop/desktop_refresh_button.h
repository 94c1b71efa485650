#pragma once

#include "ui/base/desktop/desktop_button_base.h"

#include <QFuture>

#include <functional>

class DesktopColorTransition;
class QTimer;

// A 32 x 32 refresh button. A click runs the action; until it ends the
// button shows a small spinner and ignores clicks, so one button never runs
// two reloads at once.
class DesktopRefreshButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    using AsyncAction = std::function<QFuture<void>()>;

    explicit DesktopRefreshButton(AsyncAction action, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    // Runs the action unless busy; the answer completes (or fails) with it.
    QFuture<void> run();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);

    AsyncAction asyncAction_;
    bool busy_ = false;
    DesktopColorTransition* transition_ = nullptr;
    QTimer* spin_ = nullptr;
    int angle_ = 0;
};
