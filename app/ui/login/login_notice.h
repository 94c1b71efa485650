#pragma once

#include <QWidget>

class TXText;

// A note above the sign-in form (such as a session the service ended): the
// text in a soft box of the layout's own palette.
class LoginNotice : public QWidget {
    Q_OBJECT
public:
    explicit LoginNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TXText* text_ = nullptr;
};
