#include "ui/base/buttons/tx_icon_button.h"

#include <QPainter>
#include <QPixmap>

TXIconButton::TXIconButton(const QIcon& icon, std::function<void()> action, QWidget* parent, bool keepIconColors)
    : QToolButton(parent), action_(std::move(action))
{
    constexpr int kIconSize = 20;
    setIconSize(QSize(kIconSize, kIconSize));
    setIcon(keepIconColors ? icon : tinted(icon, Qt::white, kIconSize));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (action_) action_();
    });
}

QIcon TXIconButton::tinted(const QIcon& icon, const QColor& color, int size)
{
    QIcon result;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap = icon.pixmap(QSize(size, size), scale);
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}
