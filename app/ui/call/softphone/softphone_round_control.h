#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <functional>

// An in-call control of the active-call card: 64 wide, a 40 px circle
// (active: primary fill and a white icon; inactive: the field background and
// the icon in the tertiary text colour) and, 4 px below, its 11 px label.
class SoftphoneRoundControl : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 64;
    static constexpr int kCircle = 40;

    SoftphoneRoundControl(std::function<QString()> label, Action action, QWidget* parent = nullptr);

    void setGlyph(const DesktopGlyph& glyph);
    void setActive(bool active);
    bool isActive() const { return active_; }
    QString label() const { return label_ ? label_() : QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<QString()> label_;
    DesktopGlyph glyph_;
    bool active_ = false;
};
