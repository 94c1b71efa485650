#pragma once

#include "res/theme/web_menu_icon.h"

#include <QWidget>

// The 30 x 30 tile before a page title: primary fill, radius 9, a primary
// glow and the page's menu icon in white. The view is larger than the tile
// by the room its glow needs.
class DesktopTitleTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 30;
    static constexpr int kGlowRoom = 6;

    explicit DesktopTitleTile(WebMenuIcon icon, QWidget* parent = nullptr);
    WebMenuIcon icon() const { return icon_; }
    QRect tileRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WebMenuIcon icon_;
};
