#pragma once

#include <QWidget>

class QAbstractScrollArea;

// A wrapper around one scrollable list. On the desktop it shows the list
// unchanged: the scrollbar comes from CustomScrollBehavior (the list's own),
// never from the wrapper, so no list gets two scrollbars.
class AppScrollbar : public QWidget {
    Q_OBJECT
public:
    explicit AppScrollbar(QAbstractScrollArea* list, QWidget* parent = nullptr);

    QAbstractScrollArea* list() const { return list_; }

private:
    QAbstractScrollArea* list_;
};
