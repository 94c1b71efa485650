#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// The error snackbar along the bottom of a window: the message in white
// beside a thin white bar, on the theme's primary colour. A window shows one
// at a time; each stays 3 seconds. It spans the notice area it was raised
// in (see markNoticeArea), or the whole window.
class SnackBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 3000;

    // `area`: a widget inside `host` whose width and bottom the bar takes;
    // null, or once it is hidden or gone, the host's.
    SnackBarView(const QString& message, QWidget* host, QWidget* area = nullptr);
    ~SnackBarView() override;

    QString message() const { return message_; }
    // Closes the snackbar now.
    void dismiss();
    // The snackbar a window shows, or null.
    static SnackBarView* shownIn(const QWidget* host);

    // Marks `area` as where the snackbars of the widgets inside it go (a
    // shell's content beside its navigation); the nearest marked ancestor of
    // the widget raising one (the widget itself included) wins.
    static void markNoticeArea(QWidget* area);
    static QWidget* noticeAreaOf(QWidget* context);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // The host's rectangle the bar spans.
    QRect span() const;
    int barHeight() const;

    QString message_;
    QTimer* timer_;
    QPointer<QWidget> area_;
};
