#pragma once

#include "ui/base/notices/snack_bar_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Every snackbar a window shows while the log watches it, in order, with
// its message: a test tells "said once" from "said twice". Built without a
// window, it watches every widget of the application: a screen raising one
// before it is placed in its window hosts the snackbar itself.
class SnackBarLog : public QObject {
public:
    explicit SnackBarLog(QWidget* window) : window_(window) { window_->installEventFilter(this); }
    SnackBarLog() : everywhere_(true) { QCoreApplication::instance()->installEventFilter(this); }
    ~SnackBarLog() override
    {
        if (everywhere_) QCoreApplication::instance()->removeEventFilter(this);
        else if (window_) window_->removeEventFilter(this);
    }
    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is polished once it is fully built and about to show.
        if ((everywhere_ || watched == window_) && event->type() == QEvent::ChildPolished) {
            if (auto* view = qobject_cast<SnackBarView*>(static_cast<QChildEvent*>(event)->child()))
                messages_ << view->message();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool everywhere_ = false;
    QStringList messages_;
};
