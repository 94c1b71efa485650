#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

// The count badges of the home navigation (unread conversations, settings).
class HomeNavBadge {
public:
    // The number below 100, else "99+"; empty (no badge) for 0 or less.
    static QString text(int count);

    struct Look {
        qreal fontSize;
        QColor fill;
        QColor ring;
        qreal ringWidth;
        qreal minWidth;
    };
    // Paints the badge of `count` centred on `center`; nothing for no badge.
    static void paint(QPainter& painter, const QPointF& center, int count, const Look& look);

    // A small padlock (the entry's role is missing), centred on `center`.
    static void paintLock(QPainter& painter, const QPointF& center, qreal size, const QColor& color);
};
