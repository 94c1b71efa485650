#pragma once

#include "ui/base/list/connecting_widget.h"
#include "utils/rx/behavior_subject.h"

#include <QWidget>

class TextEditingController;

// The input kit, buttons, notices, lists and placeholders on one page.
class InputKitGalleryPage : public QWidget {
    Q_OBJECT
public:
    explicit InputKitGalleryPage(QWidget* parent = nullptr);

    // Validates the form, so the error look shows.
    void validateForm();
    void showSampleToast(int gravity);
    void showSampleSnackBar();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();

    BehaviorSubject<bool> loading_{true};
    BehaviorSubject<ConnectingWidget::Details> connecting_;
    std::function<void()> validate_;
};
