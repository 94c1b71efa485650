#pragma once

#include "ui/base/desktop/desktop_glyph.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The popup menu of a list row: entries 36 high with an icon and a label;
// a destructive entry has both in the error colour.
class RowMenu {
public:
    static constexpr int kEntryHeight = 36;

    struct Entry {
        int id = 0;
        DesktopGlyph glyph;
        QString label;
        bool destructive = false;
    };

    // Opens the menu at `globalPos` over `context`; `chosen` gets the id of
    // the entry chosen (nothing when the menu closes otherwise).
    static QMenu* open(QWidget* context, const QPoint& globalPos, const QList<Entry>& entries,
                       std::function<void(int)> chosen);
};
