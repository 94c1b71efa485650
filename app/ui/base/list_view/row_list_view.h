#pragma once

#include "ui/base/list_view/painted_row_delegate.h"

#include <QListView>
#include <QPointer>

// The list of a list screen: a QListView of fixed-height rows painted by a
// PaintedRowDelegate, scrolled by the pixel, without selection or editing.
// It tracks the pointer for the delegate (hovered and pressed row and
// button), reports a click on a row or on one of its enabled buttons, shows
// the buttons' tooltips, and says when the scroll position reaches the end
// of the list (where a further page is asked for).
class RowListView : public QListView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    // Sets the delegate (not owned) that paints the rows.
    void setRowDelegate(PaintedRowDelegate* delegate);
    PaintedRowDelegate* rowDelegate() const { return delegate_; }

    PaintedRowDelegate::RowState rowState(int row) const;
    // Where a row is painted, in viewport coordinates: its visual rectangle
    // cut to the viewport's width, as the list paints it (the rows keep the
    // width they were laid out with when a scrollbar appears later).
    QRect rowRect(int row) const;
    // The buttons of a row where it is shown, in viewport coordinates.
    QList<RowButton> buttonsOf(int row) const;
    // The button under `viewportPos` in that row, or none.
    std::optional<RowButton> buttonAt(int row, const QPoint& viewportPos) const;

    // As a click would: a row click, or the button's click when it is enabled.
    void clickRow(int row);
    bool clickButton(int row, int buttonId);

    // Whether the scroll position is at the end of a list longer than the view.
    static bool atScrollEnd(int value, int maximum) { return maximum > 0 && value >= maximum; }

signals:
    void rowClicked(int row);
    // `globalRect` is where the button is on screen (menus open under it).
    void buttonClicked(int row, int buttonId, const QRect& globalRect);
    // The scroll position reached the end of the list.
    void reachedEnd();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void track(const QPoint& viewportPos);
    void updateRow(int row);

    QPointer<PaintedRowDelegate> delegate_;
    int hoveredRow_ = -1;
    int hoveredButton_ = -1;
    int pressedRow_ = -1;
    int pressedButton_ = -1;
};
