#pragma once

#include <QWidget>

class CallContactsPage;
class DesktopPrimaryAction;
class DesktopToolbar;

// The Contacts page of the home shell: the toolbar with the "New Contact"
// action over a card holding the contacts body.
class ContactsDesktopPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactsDesktopPage(QWidget* parent = nullptr);

    void newContact();
    CallContactsPage* body() const { return body_; }
    DesktopToolbar* toolbar() const { return toolbar_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    DesktopToolbar* toolbar_ = nullptr;
    DesktopPrimaryAction* newContactAction_ = nullptr;
    CallContactsPage* body_ = nullptr;
};
