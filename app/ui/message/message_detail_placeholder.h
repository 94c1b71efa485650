#pragma once

#include <QWidget>

class TXText;

// The detail pane of the conversations page while no conversation is shown
// there: a message outline, "Conversations" and "Search...", centred on the
// card background.
class MessageDetailPlaceholder : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 54;

    explicit MessageDetailPlaceholder(QWidget* parent = nullptr);

    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* icon_ = nullptr;
    TXText* title_ = nullptr;
    TXText* hint_ = nullptr;
};
