#pragma once

#include "ui/common/navigation/desktop_modal_overlay.h"

#include <QSize>

// A dialog: its content on a rounded card (popup background) centred in the
// window, kept 24 inside it and at most the given size, over a dimming
// barrier; a click on the barrier or Escape closes it without a result.
class DesktopDialogView : public DesktopModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMargin = 24;
    static constexpr qreal kRadius = 16;

    DesktopDialogView(QWidget* content, QSize maxSize, QWidget* parent = nullptr);

    QWidget* content() const { return overlaidPage(); }
    QRect cardGeometry() const;

protected:
    void placeCard() override;
    void paintOverBarrier(QPainter& painter) override;

private:
    QSize maxSize_;
};

// Shows `content` as a dialog of the navigator holding `context`; the
// content closes it with NavigationUtils::pop (a result reaches
// `onResult`). Without a navigator the content is released and nothing opens.
bool showDesktopDialog(QWidget* context, QWidget* content, QSize maxSize,
                       std::function<void(const QVariant&)> onResult = {});
