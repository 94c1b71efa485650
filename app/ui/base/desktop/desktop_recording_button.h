#pragma once

#include "ui/base/desktop/desktop_button_base.h"
#include "res/theme/web_menu_icon.h"

// A 28 x 28 outlined icon button, 4 from the view before it, for playing
// and downloading recordings.
class DesktopRecordingButton : public DesktopButtonBase {
    Q_OBJECT
public:
    static constexpr int kSize = 28;
    static constexpr int kGap = 4;

    DesktopRecordingButton(WebMenuIcon menuIcon, const QString& tooltip, Action action, QWidget* parent = nullptr);
    QRect buttonRect() const { return QRect(kGap, 0, kSize, kSize); }
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WebMenuIcon icon_;
};
