#pragma once

#include "res/theme/web_menu_icon.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// A stateless view of one WebMenuIcon drawn in one colour, size × size.
class WebMenuIconView : public QWidget {
    Q_OBJECT
public:
    WebMenuIconView(WebMenuIcon icon, const QColor& color, int size, QWidget* parent = nullptr);

    void setIcon(WebMenuIcon icon);
    void setColor(const QColor& color);
    WebMenuIcon icon() const { return icon_; }
    QColor color() const { return color_; }
    int iconSize() const { return size_; }

    QSize sizeHint() const override { return {size_, size_}; }

    // The icon drawn into a transparent square image of `size` logical
    // pixels and tinted in source-in mode: every drawn pixel takes `color`
    // and keeps its own coverage.
    static QImage render(WebMenuIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WebMenuIcon icon_;
    QColor color_;
    int size_;
};
