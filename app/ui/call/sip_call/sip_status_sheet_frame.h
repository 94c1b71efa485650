#pragma once

#include <QWidget>

class QScrollArea;

// The card of the registration status sheets: the content on the card
// background (corner radius 20, a soft shadow), kept 20 px from the sides,
// scrolled when it does not fit. `maxHeightPercent` of the window bounds
// it (100: no bound of its own).
class SipStatusSheetFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 20;
    static constexpr int kPadding = 22;
    static constexpr qreal kRadius = 20;

    explicit SipStatusSheetFrame(QWidget* content, int maxHeightPercent = 100, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF cardRect() const;

    QWidget* content_;
    QScrollArea* scroll_;
    int maxHeightPercent_;
};
