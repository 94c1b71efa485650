#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

// An icon of the sign-in layout: the inner elements of a 24 x 24 stroke
// drawing (no fill, 2 wide, round caps and joins), drawn size x size in one
// colour.
class LoginSvg : public QWidget {
    Q_OBJECT
public:
    // The drawings the layout uses.
    static const QByteArray kEnvelope;
    static const QByteArray kPadlock;
    static const QByteArray kPhoneHandset;
    static const QByteArray kHeadset;
    static const QByteArray kLightningBolt;
    static const QByteArray kShield;
    static const QByteArray kSignalArcs;
    static const QByteArray kEye;
    static const QByteArray kEyeOff;
    static const QByteArray kArrow;

    LoginSvg(const QByteArray& pathData, const QColor& color, int size, QWidget* parent = nullptr);

    void setPathData(const QByteArray& pathData);
    const QByteArray& pathData() const { return pathData_; }
    QColor color() const { return color_; }

    // Draws `pathData` into `box` in `color`.
    static void paint(QPainter& painter, const QByteArray& pathData, const QRectF& box, const QColor& color);
    static QIcon icon(const QByteArray& pathData, const QColor& color, int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray pathData_;
    QColor color_;
};
