#pragma once

#include "ui/common/navigation/page_picture.h"

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// The transition of a full-window page change (splash to sign-in or home,
// sign-in to home, sign-out): a picture of what was on screen lies over the
// new page and zooms out of view, growing slightly while it fades, then the
// transition deletes itself. The new page is live underneath from the start:
// the picture takes neither clicks nor the focus.
class DesktopPageTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 300;
    static constexpr qreal kEndScale = 1.05;

    // Covers `parent` with `leaving`; start() runs the transition.
    DesktopPageTransition(const QPixmap& leaving, QWidget* parent);
    DesktopPageTransition(PagePicture::Paint leaving, QWidget* parent);

    void start();
    // 0 at the start, 1 when the picture has gone.
    qreal progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PagePicture::Paint leaving_;
    qreal progress_ = 0;
    QVariantAnimation* animation_;
};
