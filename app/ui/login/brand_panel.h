#pragma once

#include "ui/base/desktop/desktop_window_drag_area.h"

#include <QList>

class PhoneWave;
class TXText;

// The left half of the sign-in layout: the product on a diagonal indigo
// gradient with two soft circles, the phone wave, the logo at the top and,
// in the middle, the headline, a line about the product and five features.
// The wave stands in the centre when that is clear of every text, else in
// the free space right of, above or below the texts; without such space
// it is hidden (it is a decoration and never covers a word).
// Pressing and dragging anywhere on it moves the window; a double click
// maximises or restores it.
class BrandPanel : public DesktopWindowDragArea {
    Q_OBJECT
public:
    explicit BrandPanel(QWidget* parent = nullptr);

    PhoneWave* phoneWave() const { return wave_; }
    // The headline's two lines, the line under it and the five features.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retext();
    void placeWave();

    PhoneWave* wave_;
    TXText* title1_;
    TXText* title2_;
    TXText* sub_;
    QList<TXText*> features_;
};
