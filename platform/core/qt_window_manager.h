#pragma once

#include "platform/core/window_manager.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWidget;
class QShortcut;

// WindowManager over a top-level QWidget.
class QtWindowManager : public QObject, public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QWidget* window);
    ~QtWindowManager() override;

    void setMinimumSize(QSize size) override;
    QSize minimumSize() const override;
    QSize size() const override;
    void setSize(QSize size) override;
    void setTitleBarHidden(bool hidden) override;
    void setPreventClose(bool prevent) override;
    void setCloseListener(std::function<void()> onClose) override;
    void setQuitShortcut(std::function<void()> onQuit) override;
    void minimize() override;
    bool isMinimized() const override;
    void restore() override;
    void show() override;
    void focus() override;
    void setAlwaysOnTop(bool onTop) override;
    void destroy() override;

    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QShortcut> quitShortcut_;
    bool preventClose_ = false;
    std::function<void()> onClose_;
};
