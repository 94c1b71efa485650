#pragma once

#include "ui/message/conversation/sheet_action.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class TXText;

// The content of the bottom sheet a tapped piece of a message opens: the
// piece's text as a header line, then one row per action. A row closes the
// sheet first, then runs its action.
class EntityActionSheet : public QWidget {
    Q_OBJECT
public:
    EntityActionSheet(const QString& header, QList<SheetAction> actions, QWidget* parent = nullptr);

    QString header() const;
    const QList<SheetAction>& actions() const { return actions_; }
    // The row buttons, in order.
    QList<QWidget*> rows() const { return rows_; }
    // Presses the row at `index` as a click does.
    void press(int index);

    // Glyphs of the rows.
    static DesktopGlyph globe();
    static DesktopGlyph mail();
    static DesktopGlyph mapMarker();
    static DesktopGlyph copy();
    static DesktopGlyph share();

private:
    QList<SheetAction> actions_;
    QList<QWidget*> rows_;
    TXText* header_;
};
