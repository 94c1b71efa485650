#pragma once

#include <QWidget>

#include <functional>

class TXButton;
class TXText;

// The question asked before a conversation is deleted: "Are you sure?" with
// the conversation's name (plain text) and the buttons "Yes, delete it!" and
// "Cancel". Yes runs `onDelete` and closes at once; Cancel, or a click
// outside the sheet, only closes it.
class MessageDeleteConfirmation : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{320, 400};

    MessageDeleteConfirmation(const QString& name, std::function<void()> onDelete, QWidget* parent = nullptr);

    // Opens the sheet over the window of `context`.
    static void show(QWidget* context, const QString& name, std::function<void()> onDelete);

    void pressYes();
    void pressCancel();
    QString questionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString name_;
    std::function<void()> onDelete_;
    TXText* title_ = nullptr;
    TXText* question_ = nullptr;
    TXButton* yes_ = nullptr;
    TXButton* cancel_ = nullptr;
};
