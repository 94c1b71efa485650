#pragma once

#include <QWidget>

// The on/off switch of the settings pages. It shows the value it is given
// and never changes itself: a click (or Space) asks for the other value
// through `toggleRequested`, and the page shows whatever was stored.
class StoredValueSwitch : public QWidget {
    Q_OBJECT
public:
    explicit StoredValueSwitch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    // Asks for the other value, as a click does.
    void click();

    QSize sizeHint() const override { return {42, 24}; }

signals:
    void toggleRequested(bool requested);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool on_ = false;
};
