#pragma once

#include <QAbstractButton>

// The on/off switch of the settings pages: a rounded track with a round
// thumb; on, the thumb is in the primary colour over the primary colour at
// 50 %. It always shows a stored value, in one of two modes:
// - `toggles`: a click (or Space) moves it at once and emits `toggled`; the
//   page stores the value and, when the store refuses, shows what is stored
//   with showValue().
// - `requestsOnly`: a click (or Space / Return) never moves it; it asks for
//   the other value through `toggleRequested`, and the page shows whatever
//   was stored.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Mode { toggles, requestsOnly };

    explicit SettingsSwitch(QWidget* parent = nullptr, Mode mode = Mode::toggles);

    Mode mode() const { return mode_; }
    bool isOn() const { return isChecked(); }
    // Shows `on` without telling the listeners of a toggle.
    void showValue(bool on);

    QSize sizeHint() const override { return QSize(40, 24); }

signals:
    void toggleRequested(bool requested);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Mode mode_;
    bool hovered_ = false;
};
