#pragma once

#include <QUrl>
#include <QWidget>

// How to reach customer support: an e-mail, a telephone and a text-message
// row, each opening the system's application for it. When none opens, an
// error snackbar says so.
class ContactUsPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactUsPage(QWidget* parent = nullptr);

    // The addresses of the three rows.
    static QUrl mailAddress();
    static QUrl telephoneAddress();
    static QUrl textMessageAddress();

    // Opens `url`; a refusal shows the error snackbar.
    void openLink(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
};
