#pragma once

#include "ui/base/desktop/desktop_rounded_card.h"

#include <QPointer>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// What the sheet views share: a route's page on a rounded card floating over
// a black barrier that dims the routes below. open() and close() run a
// transition (eased, from 0 hidden to 1 open); the view deletes itself
// after closing. While open it keeps clicks away from the routes below, and
// Escape (or, where the view allows it, a click on the barrier) closes the
// top route as the back action does: the page may refuse. Where a click on
// the barrier closes nothing, a page that is a DesktopBarrierListener hears
// it.
class DesktopModalOverlay : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal cardRadius;
        // The page is clipped to this radius.
        qreal pageMaskRadius;
        double barrierOpacity;
        int openMs;
        int closeMs;
        bool closesOnBarrierClick;
    };

    ~DesktopModalOverlay() override;

    DesktopRoundedCard* card() const { return card_; }

    // Runs the opening transition.
    void open();
    // Runs the closing transition and deletes the view afterwards.
    void close();
    bool closing() const { return closing_; }
    // Transition progress, 0 (hidden) to 1 (open).
    double progress() const { return progress_; }

protected:
    // `page` is laid out on the card, which is filled with `cardFill`.
    DesktopModalOverlay(QWidget* page, const Look& look, DesktopRoundedCard::Fill cardFill, QWidget* parent);

    QWidget* overlaidPage() const { return page_; }

    // Puts the card where it belongs at the current progress.
    virtual void placeCard() = 0;
    // Called when opening starts, after the card is placed.
    virtual void openStarting() {}
    // Called when closing starts.
    virtual void closeStarting() {}
    // Called when the opening transition has ended.
    virtual void openFinished() {}
    // Paints over the barrier, under the card.
    virtual void paintOverBarrier(QPainter& painter) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateTo(double target, int durationMs);
    void onFinished();
    void updatePageMask();
    // Asks the navigator to close the route, when it is the top one.
    void dismiss();

    QPointer<QWidget> page_;
    DesktopRoundedCard* card_ = nullptr;
    Look look_;
    double progress_ = 0.0;
    bool closing_ = false;
    QVariantAnimation* animation_ = nullptr;
};
