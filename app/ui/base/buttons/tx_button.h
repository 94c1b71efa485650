#pragma once

#include "res/theme/quorvix_colors.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;

// The standard filled button: a rounded fill (the theme's primary colour
// unless told otherwise) with a primary outline and the label in sentence
// case. Without an action it is disabled. A primary button with an action
// has a soft glow behind it.
class TXButton : public QAbstractButton {
    Q_OBJECT
public:
    TXButton(std::function<void()> action, const QString& label, QWidget* parent = nullptr);
    TXButton(std::function<void()> action, const QString& label, std::optional<QColor> textColor,
             std::optional<QColor> backgroundColor, QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    // Fills the button with a slot of the theme's colour table, read when it
    // is painted (so it follows a theme change) instead of a fixed colour.
    void setBackgroundSlot(QuorvixColors::Slot slot);
    bool hasAction() const { return static_cast<bool>(action_); }
    // The label as shown.
    QString shownLabel() const;
    QColor fillColor() const;
    bool hasGlow() const;
    QFont labelFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::function<void()> action_;
    std::optional<QColor> textColor_;
    std::optional<QColor> backgroundColor_;
    std::optional<QuorvixColors::Slot> backgroundSlot_;
    QGraphicsDropShadowEffect* glow_ = nullptr;
};
