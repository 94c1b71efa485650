#pragma once

#include <QPointer>
#include <QWidget>

// The framed card that holds a page body: inset 14 left, right and bottom,
// filled with cardBackground, radius 14, a soft double shadow and a 1-wide
// border drawn over the content.
class DesktopContentCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 14;
    static constexpr qreal kRadius = 14;

    explicit DesktopContentCard(QWidget* body, QWidget* parent = nullptr);
    QWidget* body() const { return body_; }
    // The card's rectangle inside this view.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMask();

    QPointer<QWidget> body_;
    QWidget* outline_ = nullptr;
};
