#pragma once

#include "res/theme/web_menu_icon.h"

#include <QList>
#include <QWidget>

class DesktopText;
class DesktopTitleTile;
class DesktopWindowDragArea;

// The page's top bar on the page background: a 56-high strip that moves the
// window, holding the title tile, the title and the page's actions, and an
// optional 44-high bottom bar (a tab bar) under it.
class DesktopToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kBottomBarHeight = 44;

    DesktopToolbar(const QString& title, const QList<QWidget*>& actions, WebMenuIcon menuIcon,
                   QWidget* bottomBar = nullptr, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    DesktopWindowDragArea* dragArea() const { return dragArea_; }
    DesktopTitleTile* titleTile() const { return tile_; }
    QWidget* bottomBar() const { return bottomBar_; }
    int preferredHeight() const { return bottomBar_ ? kRowHeight + kBottomBarHeight : kRowHeight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopWindowDragArea* dragArea_ = nullptr;
    DesktopTitleTile* tile_ = nullptr;
    DesktopText* title_ = nullptr;
    QWidget* bottomBar_ = nullptr;
};
