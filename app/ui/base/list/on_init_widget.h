#pragma once

#include <QWidget>

#include <functional>

// The start-up hook of a screen: calls `onInit` with itself exactly once,
// when it is created and before it is first shown, and holds the child inside
// a HideKeyBoardWidget.
class OnInitWidget : public QWidget {
    Q_OBJECT
public:
    OnInitWidget(QWidget* child, const std::function<void(QWidget* context)>& onInit, QWidget* parent = nullptr);
};
