#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// The error snackbar along the bottom of a window: the message in white
// beside a thin white bar, on the theme's primary colour. A window shows one
// at a time; each stays 3 seconds.
class SnackBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 3000;

    SnackBarView(const QString& message, QWidget* host);
    ~SnackBarView() override;

    QString message() const { return message_; }
    // Closes the snackbar now.
    void dismiss();
    // The snackbar a window shows, or null.
    static SnackBarView* shownIn(const QWidget* host);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    int barHeight() const;

    QString message_;
    QTimer* timer_;
};
