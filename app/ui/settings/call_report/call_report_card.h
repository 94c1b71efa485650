#pragma once

#include "res/theme/quorvix_colors.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QString>
#include <QWidget>

// One figure of the call report: a card outlined in its colour, with an
// optional icon, the label and the value stacked in the middle, all in that
// colour (a slot of the theme, read when painted).
class CallReportCard : public QWidget {
    Q_OBJECT
public:
    CallReportCard(const QString& label, QuorvixColors::Slot color, DesktopGlyph icon = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QString value() const { return value_; }
    void setValue(const QString& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString value_;
    QuorvixColors::Slot color_;
    DesktopGlyph icon_;
};
