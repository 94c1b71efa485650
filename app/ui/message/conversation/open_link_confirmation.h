#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class DesktopActionButton;
class TXText;

// Asked before a link of a message opens: the exact address the browser
// will get (host names in their ASCII form), with "Cancel" and "Open".
class OpenLinkConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit OpenLinkConfirmation(const QUrl& url, QWidget* parent = nullptr);

    // The address as shown.
    QString shownAddress() const;
    DesktopActionButton* openButton() const { return open_; }
    DesktopActionButton* cancelButton() const { return cancel_; }

    // Shows the question as a dialog of the navigator holding `context`;
    // `onOpen` runs only when the user chooses "Open". False when no
    // navigator holds `context` (nothing opens).
    static bool ask(QWidget* context, const QUrl& url, std::function<void()> onOpen);
    // The form in which the address is shown and opened.
    static QString addressText(const QUrl& url);

private:
    TXText* address_;
    DesktopActionButton* open_;
    DesktopActionButton* cancel_;
};
