#pragma once

#include <QWidget>

#include <functional>

class TXButton;
class TXText;

// The question before a stored payment method is deleted: the method
// ("**** 1234" and its holder), the question and the buttons Cancel and
// Delete. Delete runs `onDelete` and closes; Cancel, Escape or a click
// outside only close.
class DeleteMethodConfirmation : public QWidget {
    Q_OBJECT
public:
    DeleteMethodConfirmation(const QString& method, std::function<void()> onDelete, QWidget* parent = nullptr);

    // Opens it as a dialog over the window of `context`.
    static bool show(QWidget* context, const QString& method, std::function<void()> onDelete);

    void pressDelete();
    void pressCancel();
    TXButton* deleteButton() const { return delete_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onDelete_;
    TXButton* delete_ = nullptr;
    TXButton* cancel_ = nullptr;
};
