#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round thumb; on, the thumb is
// in the primary colour over the primary colour at 50 %.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    // Shows `on` without telling the listeners of a toggle.
    void showValue(bool on);

    QSize sizeHint() const override { return QSize(40, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};
