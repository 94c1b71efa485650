#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "ui/base/desktop/desktop_glyph.h"

class DesktopColorTransition;

// A 32-high button with a glyph and a label, filled (primary) or outlined
// (field background with a border). Without an action a filled button is
// dimmed and an outlined one grey-labelled; both then ignore clicks.
class DesktopActionButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    DesktopActionButton(const DesktopGlyph& glyph, const QString& label, Action action, bool filled,
                        QWidget* parent = nullptr);

    bool filled() const { return filled_; }
    QString label() const { return label_; }
    struct Look {
        QColor fill;
        QColor outline;  // transparent: none
        QColor glyph;
        QColor label;
    };
    // The colours for the current state (without the change animation).
    Look look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DesktopGlyph glyph_;
    QString label_;
    bool filled_;
    DesktopColorTransition* transition_ = nullptr;
};
