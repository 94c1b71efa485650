#pragma once

#include <QWidget>

// Holds the framed body of the conversations and fax pages. The desktop has
// no screen edges to keep clear, so the body is shown unchanged.
class IosSideSafeArea : public QWidget {
    Q_OBJECT
public:
    explicit IosSideSafeArea(QWidget* body, QWidget* parent = nullptr);
};
