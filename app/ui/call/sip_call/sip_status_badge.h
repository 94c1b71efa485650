#pragma once

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/call/softphone/softphone_colors.h"

#include <QWidget>

// The round badge at the top of a status sheet: its icon in the given
// colour inside a circle of that colour at 12 %.
class SipStatusBadge : public QWidget {
    Q_OBJECT
public:
    SipStatusBadge(int size, int iconSize, DesktopGlyph glyph, SoftphoneColor color, QWidget* parent = nullptr);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int iconSize_;
    DesktopGlyph glyph_;
    SoftphoneColor color_;
};
