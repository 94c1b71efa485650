#pragma once

#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_modal_overlay.h"

#include <QColor>

#include <functional>

// The bottom popup: its content on a rounded card at the bottom centre of the
// window (16 of margin, at most 460 wide) over a dimming barrier; a click on
// the barrier or Escape closes it.
class DesktopBottomSheetView : public DesktopModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;
    static constexpr int kMargin = 16;

    DesktopBottomSheetView(QWidget* content, std::function<QColor()> background, QWidget* parent = nullptr);

    QWidget* content() const { return overlaidPage(); }
    // Where the card rests while open.
    QRect cardGeometry() const;

protected:
    // The card slides up from below the window edge.
    void placeCard() override;
    void paintOverBarrier(QPainter& painter) override;
};

// Shows the content made by `builder` in the bottom popup of the navigator
// holding `context`. The content closes itself with NavigationUtils::pop.
// `onClosed` runs once the popup closed, however it was closed.
void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder,
                            std::function<QColor()> background, AppNavigator::ResultCallback onClosed = {});
void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder, const QColor& background,
                            AppNavigator::ResultCallback onClosed = {});
