#pragma once

#include <QColor>
#include <QList>
#include <QObject>

class QVariantAnimation;
class QWidget;

// Moves a view's colours smoothly to new ones when its state changes: the
// view asks, at every paint, which colours to paint for the colours its
// state calls for, and gets them on their way there while a change runs.
class DesktopColorTransition : public QObject {
    Q_OBJECT
public:
    DesktopColorTransition(QWidget* owner, int durationMs);

    QList<QColor> colorsFor(const QList<QColor>& target);
    bool running() const;

private:
    QList<QColor> shown() const;

    QWidget* owner_;
    QList<QColor> from_;
    QList<QColor> target_;
    double progress_ = 1.0;
    QVariantAnimation* animation_;
};
