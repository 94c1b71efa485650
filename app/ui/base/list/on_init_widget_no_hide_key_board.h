#pragma once

#include <QWidget>

#include <functional>

// As OnInitWidget, but holds its child unchanged.
class OnInitWidgetNoHideKeyBoard : public QWidget {
    Q_OBJECT
public:
    OnInitWidgetNoHideKeyBoard(QWidget* child, const std::function<void(QWidget* context)>& onInit,
                               QWidget* parent = nullptr);
};
