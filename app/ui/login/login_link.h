#pragma once

#include <QAbstractButton>

#include <functional>

// A small text link of the sign-in forms (12, indigo, medium) with the hand
// cursor; a click runs its action.
class LoginLink : public QAbstractButton {
    Q_OBJECT
public:
    LoginLink(const QString& text, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
