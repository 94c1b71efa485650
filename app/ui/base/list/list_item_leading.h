#pragma once

#include <QWidget>

// The leading slot of a list row: its view centred in 26 x 26.
class ListItemLeading : public QWidget {
    Q_OBJECT
public:
    explicit ListItemLeading(QWidget* child, QWidget* parent = nullptr);
};
