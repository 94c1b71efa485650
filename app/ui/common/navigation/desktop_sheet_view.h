#pragma once

#include "ui/common/navigation/desktop_modal_overlay.h"

#include <QPixmap>

// A page shown as a modal card over the dimmed window: the card is centred
// with 32 of margin left and right and 28 top and bottom, at most the given
// width and 640 high. Escape closes the top sheet as the back action does
// (the page may refuse); clicks on the dimmed area do nothing.
class DesktopSheetView : public DesktopModalOverlay {
    Q_OBJECT
public:
    DesktopSheetView(QWidget* page, int maxWidth, QWidget* parent = nullptr);

    QWidget* page() const { return overlaidPage(); }
    int maxWidth() const { return maxWidth_; }
    // The card's place for a view of the given size.
    static QRect cardGeometry(const QRect& area, int maxWidth);

protected:
    void placeCard() override;
    // The card opens as a picture that fades in and grows from 98 %, and
    // closes the same way back.
    void openStarting() override;
    void closeStarting() override;
    void openFinished() override;
    void paintOverBarrier(QPainter& painter) override;

private:
    int maxWidth_;
    QPixmap snapshot_;
};
