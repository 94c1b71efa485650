#pragma once

#include "ui/base/desktop/desktop_text_style.h"

#include <QWidget>

#include <functional>

// One line of text in a kit text style, cut with an ellipsis when too long.
// The style is asked again at every paint, so the colour follows the theme.
class DesktopText : public QWidget {
    Q_OBJECT
public:
    using StyleFn = std::function<DesktopTextStyle(const QWidget*)>;

    DesktopText(const QString& text, StyleFn style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    StyleFn style_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
