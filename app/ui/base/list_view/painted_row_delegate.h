#pragma once

#include "ui/base/list_view/row_button.h"

#include <QList>
#include <QStyledItemDelegate>

class QPainter;

// The base of the delegates that paint list rows: one fixed height, the
// hover and press highlight, a divider below each row and the row's
// buttons. A subclass paints the content and lists the buttons; RowListView
// turns clicks into row and button clicks and shows the buttons' tooltips.
class PaintedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What the pointer does on a row, as RowListView tracks it.
    struct RowState {
        bool hovered = false;
        bool pressed = false;
        int hoveredButton = -1;  // a RowButton id, or -1
        int pressedButton = -1;
    };

    explicit PaintedRowDelegate(QObject* parent = nullptr);

    virtual int rowHeight() const = 0;
    // The row's buttons laid out in `rect` (the row's rectangle); none by default.
    virtual QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const;
    // Left inset of the divider below each row.
    virtual int dividerInset() const { return 0; }
    // Whether pressing and hovering the row outside its buttons highlights it.
    virtual bool rowIsClickable() const { return true; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The kit's look of a painted button (RowButton::Look).
    static void paintButton(QPainter& painter, const RowButton& button, bool hovered, const QWidget* context);
    // The width of an outlined button showing its icon and `label`.
    static int labelledButtonWidth(const QString& label);
    // The background of a row in that state.
    static QColor rowBackground(const RowState& state, bool clickable, const QWidget* context);

protected:
    // Paints the row's content into `rect`; the background, the divider and
    // the buttons are painted around it.
    virtual void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                          const QWidget* view) const = 0;
};
