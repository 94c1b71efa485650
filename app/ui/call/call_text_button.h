#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/call/softphone/softphone_colors.h"

#include <functional>

// A flat text button of the call views ("Cancel"): its 13 px label of
// weight 600 in the given colour, a faint fill while hovered.
class CallTextButton : public DesktopButtonBase {
    Q_OBJECT
public:
    CallTextButton(std::function<QString()> label, SoftphoneColor color, Action action, QWidget* parent = nullptr);
    QString label() const { return label_ ? label_() : QString(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<QString()> label_;
    SoftphoneColor color_;
};
