#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/call/softphone/softphone_colors.h"

#include <functional>

// A filled pill of the call cards: 38 high, an 18 px icon and a 13 px label
// of weight 600, white on the given colour, corner radius 10. The label is
// read from its source at every paint (texts of the current language).
class SoftphonePillButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    SoftphonePillButton(DesktopGlyph glyph, std::function<QString()> label, SoftphoneColor color, Action action,
                        QWidget* parent = nullptr);

    QString label() const { return label_ ? label_() : QString(); }
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DesktopGlyph glyph_;
    std::function<QString()> label_;
    SoftphoneColor color_;
};
