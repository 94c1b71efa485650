#pragma once

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/call/softphone/softphone_colors.h"

#include <QWidget>

#include <functional>

// The heading line of the incoming and the waiting card: a 14 px icon and a
// 12 px text of weight 600, both in the given colour.
class SoftphoneCardCaption : public QWidget {
    Q_OBJECT
public:
    SoftphoneCardCaption(DesktopGlyph glyph, std::function<QString()> text, SoftphoneColor color,
                         QWidget* parent = nullptr);
    QString text() const { return text_ ? text_() : QString(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DesktopGlyph glyph_;
    std::function<QString()> text_;
    SoftphoneColor color_;
};
