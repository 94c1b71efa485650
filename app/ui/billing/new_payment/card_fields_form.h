#pragma once

#include <QWidget>

class TextEditingController;
class TXText;
class TXTextField;

// The six card fields of the card form and of the new-payment-method page:
// first and last name, card number, security code (obscured) beside the
// expiry ("MM/YY", with an example under it) and the postal code. Checked
// only by validate(); clear() empties every field, and so does the
// destructor: nothing typed outlives the page.
class CardFieldsForm : public QWidget {
    Q_OBJECT
public:
    explicit CardFieldsForm(QWidget* parent = nullptr);
    ~CardFieldsForm() override;

    // Each field shows its message; true when every field passes.
    bool validate();
    void clear();

    TextEditingController* firstName() const { return firstNameText_; }
    TextEditingController* lastName() const { return lastNameText_; }
    TextEditingController* cardNumber() const { return numberText_; }
    TextEditingController* cvv() const { return cvvText_; }
    TextEditingController* expiration() const { return expiryText_; }
    TextEditingController* zipCode() const { return zipText_; }

    TXTextField* firstNameField() const { return firstName_; }
    TXTextField* lastNameField() const { return lastName_; }
    TXTextField* cardNumberField() const { return number_; }
    TXTextField* cvvField() const { return cvv_; }
    TXTextField* expirationField() const { return expiry_; }
    TXTextField* zipCodeField() const { return zip_; }
    QList<TXTextField*> fields() const { return {firstName_, lastName_, number_, cvv_, expiry_, zip_}; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retext();

    TextEditingController* firstNameText_;
    TextEditingController* lastNameText_;
    TextEditingController* numberText_;
    TextEditingController* cvvText_;
    TextEditingController* expiryText_;
    TextEditingController* zipText_;
    TXTextField* firstName_ = nullptr;
    TXTextField* lastName_ = nullptr;
    TXTextField* number_ = nullptr;
    TXTextField* cvv_ = nullptr;
    TXTextField* expiry_ = nullptr;
    TXTextField* zip_ = nullptr;
    TXText* expiryExample_ = nullptr;
};
