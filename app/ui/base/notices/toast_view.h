#pragma once

#include <QColor>
#include <QWidget>

// The toast drawn over the whole window: a rounded card with the message,
// at the top, centre or bottom, 48 from the window's edges. Clicks pass
// through it to the screen below.
class ToastView : public QWidget {
    Q_OBJECT
public:
    enum class Gravity { top, center, bottom };

    struct Look {
        QColor background;
        QColor textColor;
        qreal fontSize = 14;
        Gravity gravity = Gravity::bottom;
    };

    ToastView(const QString& message, const Look& look, QWidget* window);

    QString message() const { return message_; }
    const Look& look() const { return look_; }
    // Where the card is drawn, in the window's coordinates.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString message_;
    Look look_;
};
