#pragma once

#include "ui/base/desktop/desktop_button_base.h"

// The leading button of a page's header. Full-window it shows a back arrow
// (or a cross for close); inside a desktop sheet it shows the word for
// cancel in a 104-wide slot. Either way a click closes the page as back
// does, which the page may refuse.
class DesktopBackButton : public DesktopButtonBase {
    Q_OBJECT
public:
    enum class Kind { Back, Close };
    static constexpr int kSheetSlotWidth = 104;
    static constexpr int kIconSize = 40;

    explicit DesktopBackButton(Kind kind = Kind::Back, QWidget* parent = nullptr);

    // Whether the button sits inside a desktop sheet.
    bool inSheet() const;
    // What it shows now: the cancel text in a sheet, else empty (a glyph).
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void syncSize();

    Kind kind_;
    bool lastInSheet_ = false;
};
