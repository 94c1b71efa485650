#pragma once

#include <QWidget>

class TXText;

// The title (24, semibold, dark) and the subtitle (14, secondary) of a
// sign-in form, with 32 of space before the first field.
class LoginHeader : public QWidget {
    Q_OBJECT
public:
    LoginHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

private:
    TXText* title_;
    TXText* subtitle_;
};
