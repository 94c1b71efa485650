#pragma once

#include "ui/contacts/quorvix_contact_form.h"
#include "utils/rx/behavior_subject.h"

#include <QWidget>

#include <functional>

class LoadingFullPageWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// The body of the new and edit contact forms: the sheet's bar, the title,
// the phone, first-name, last-name and e-mail fields (validated when Save is
// pressed, not while typing), the Save button and the "Saving..." layer.
class QuorvixContactFormView : public QWidget {
    Q_OBJECT
public:
    // `title` gives the title in the current language; `onSave` runs with
    // the fields once every field is valid.
    QuorvixContactFormView(std::function<QString()> title, const QuorvixContactForm& prefill,
                           BehaviorSubject<bool>& loading, std::function<void(const QuorvixContactForm&)> onSave,
                           QWidget* parent = nullptr);

    QuorvixContactForm values() const;
    // Validates every field (each shows its message); true when all pass.
    bool validate();
    void submit();

    TXTextField* phoneField() const { return phone_; }
    TXTextField* firstNameField() const { return firstName_; }
    TXTextField* lastNameField() const { return lastName_; }
    TXTextField* emailField() const { return email_; }
    TXButton* saveButton() const { return save_; }
    LoadingFullPageWidget* savingLayer() const { return saving_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    std::function<QString()> titleText_;
    std::function<void(const QuorvixContactForm&)> onSave_;
    TextEditingController* phoneText_;
    TextEditingController* firstNameText_;
    TextEditingController* lastNameText_;
    TextEditingController* emailText_;
    TXText* title_ = nullptr;
    TXTextField* phone_ = nullptr;
    TXTextField* firstName_ = nullptr;
    TXTextField* lastName_ = nullptr;
    TXTextField* email_ = nullptr;
    TXButton* save_ = nullptr;
    LoadingFullPageWidget* saving_ = nullptr;
};
