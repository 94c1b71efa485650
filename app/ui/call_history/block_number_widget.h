#pragma once

#include <QWidget>

#include <functional>

class QToolButton;
class TextEditingController;
class TXText;
class TXTextField;

// The confirmation sheet shown before a number is blocked: asks for a
// description of the block rule and hands it to `onBlock`; the opener sends
// the request. Closes with true after Yes (once the description passed the
// required-field rule), false after No, nothing from its close button.
class BlockNumberWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;

    explicit BlockNumberWidget(std::function<void(const QString& description)> onBlock, QWidget* parent = nullptr);

    // Opens the sheet over `context`'s window, centred, 20 around it.
    static void show(QWidget* context, std::function<void(const QString& description)> onBlock);

    void pressYes();
    void pressNo();
    void pressClose();
    TXTextField* descriptionField() const { return field_; }
    TextEditingController* description() const { return description_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::function<void(const QString&)> onBlock_;
    TextEditingController* description_;
    TXText* question_;
    TXTextField* field_;
    QToolButton* no_;
    QToolButton* yes_;
    QToolButton* close_;
};
