#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// A plain card: the widget painted as a rounded rectangle of a colour read
// at every paint (so it follows the theme), with its children laid out on
// it. Nothing is drawn while the colour is fully transparent.
class DesktopRoundedCard : public QWidget {
    Q_OBJECT
public:
    // The fill for the card, given the card itself (to read the theme from).
    using Fill = std::function<QColor(const QWidget* card)>;

    DesktopRoundedCard(qreal radius, Fill fill, QWidget* parent = nullptr);

    qreal radius() const { return radius_; }
    QColor fillColor() const;

    // Fills `rect` as a rounded rectangle of `color`, antialiased; the
    // painter's state is left as it was.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    Fill fill_;
};
