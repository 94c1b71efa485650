#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"

// The filled primary button of a toolbar: glyph and sentence-cased label in
// white on primary, 34 high, radius 10, with a primary glow behind it, 6
// from the view before it. Without an action it takes the disabled look.
class DesktopPrimaryAction : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    // Room around the button for the gap before it and its glow.
    static constexpr QMargins kRoom{6, 8, 2, 8};

    DesktopPrimaryAction(const DesktopGlyph& glyph, const QString& label, Action action, QWidget* parent = nullptr);

    QString label() const { return label_; }
    // A new label (a change of language).
    void setLabel(const QString& label);
    QRect buttonRect() const { return rect().marginsRemoved(kRoom); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    DesktopGlyph glyph_;
    QString label_;
};
