#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

// An indeterminate circular progress indicator: a rotating arc.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    CircularProgress(int size, qreal stroke, std::function<QColor()> color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal stroke_;
    std::function<QColor()> color_;
    QTimer timer_;
    int angle_ = 0;
};
