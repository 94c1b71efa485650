#pragma once

#include <QIcon>
#include <QToolButton>

#include <functional>

// A 20-pt icon button drawn in white; an icon that carries its own colours
// keeps them. A click runs the action.
class TXIconButton : public QToolButton {
    Q_OBJECT
public:
    TXIconButton(const QIcon& icon, std::function<void()> action, QWidget* parent = nullptr, bool keepIconColors = false);

    // `icon` recoloured to a single colour at `size`.
    static QIcon tinted(const QIcon& icon, const QColor& color, int size);

private:
    std::function<void()> action_;
};
