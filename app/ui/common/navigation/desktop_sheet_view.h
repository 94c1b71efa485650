#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A page shown as a modal card over the dimmed window: the card is centred
// with 32 of margin left and right and 28 top and bottom, at most the given
// width and 640 high. Escape closes the top sheet as the back action does
// (the page may refuse); clicks on the dimmed area do nothing.
class DesktopSheetView : public QWidget {
    Q_OBJECT
public:
    DesktopSheetView(QWidget* page, int maxWidth, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }
    QWidget* card() const { return card_; }
    int maxWidth() const { return maxWidth_; }
    // The card's place for a view of the given size.
    static QRect cardGeometry(const QRect& area, int maxWidth);

    // Runs the opening transition (fade in and grow from 98 %).
    void open();
    // Runs the closing transition and deletes the view afterwards.
    void close();
    bool closing() const { return closing_; }
    // Transition progress, 0 (hidden) to 1 (open).
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void animateTo(double target, int durationMs);
    void onFinished();
    void updatePageMask();

    QPointer<QWidget> page_;
    QWidget* card_ = nullptr;
    int maxWidth_;
    double progress_ = 0.0;
    bool closing_ = false;
    QPixmap snapshot_;
    QVariantAnimation* animation_ = nullptr;
};
