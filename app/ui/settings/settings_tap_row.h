#pragma once

#include "res/theme/quorvix_colors.h"

#include <QMarginsF>
#include <QWidget>

#include <functional>

// A row that runs its action on a left click (or Space / Return while it has
// the focus), with a faint hover fill; a row without an action, or disabled,
// does nothing. Rows that paint themselves override paintEvent() and draw
// their own content in paintContent().
class SettingsTapRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTapRow(QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool tappable() const { return static_cast<bool>(action_) && isEnabled(); }
    // Runs the action as a click does.
    void tap();
    // Under the pointer or focused, and tappable.
    bool highlighted() const { return tappable() && (hovered_ || hasFocus()); }

    // The fill under a highlighted row: `color` at `alpha`, rounded by
    // `radius`, the row's rectangle less `inset`.
    struct Highlight {
        QuorvixColors::Slot color = &QuorvixColors::primary;
        qreal alpha = 0.06;
        qreal radius = 8;
        QMarginsF inset;
    };
    void setHighlight(const Highlight& highlight);

protected:
    // What a row draws over its highlight (nothing here).
    virtual void paintContent(QPainter& painter, const QuorvixColors& colors);
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> action_;
    bool hovered_ = false;
    Highlight highlight_;
};
