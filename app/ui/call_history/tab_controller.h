#pragma once

#include <QObject>

// The selected tab of a set of tab views. animateTo() moves the selection;
// indexChanged is sent once the change has settled.
class TabController : public QObject {
    Q_OBJECT
public:
    explicit TabController(int length, int initialIndex = 0, QObject* parent = nullptr);

    int length() const { return length_; }
    int index() const { return index_; }
    void animateTo(int index);

signals:
    void indexChanged(int index);

private:
    int length_;
    int index_;
};
