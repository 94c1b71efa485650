#pragma once

#include <QByteArray>
#include <QColor>
#include <QWidget>

#include <optional>

// A rounded square holding a white icon: the logo tiles and feature tiles of
// the sign-in layout. Filled with a colour, or (without one) with the brand
// gradient; an optional 1-wide border. It takes no clicks.
class LoginIconTile : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int size;
        qreal radius;
        std::optional<QColor> fill;  // none: the brand gradient
        std::optional<QColor> border;
        QByteArray icon;
        int iconSize;
    };

    explicit LoginIconTile(const Look& look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};
