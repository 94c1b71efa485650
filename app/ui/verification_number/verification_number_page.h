#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/verification_number/verification_number_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <optional>

class QStackedWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// Takes the user's mobile number (a US number, typed as 000-000-0000) and
// asks the service to send a verification code to it. Closes with the number
// as shown in the field once the service accepted it.
class VerificationNumberPage : public QWidget, public StateWithBloC<VerificationNumberBloC> {
    Q_OBJECT
public:
    explicit VerificationNumberPage(std::optional<QString> phoneNumber = std::nullopt, QWidget* parent = nullptr);
    ~VerificationNumberPage() override;

    TXTextField* numberField() const { return field_; }
    TXButton* sendButton() const { return send_; }
    bool busy() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    void retext();

    TextEditingController* number_;
    TXText* title_ = nullptr;
    TXText* info1_ = nullptr;
    TXTextField* field_ = nullptr;
    TXText* info2_ = nullptr;
    QStackedWidget* sendSlot_ = nullptr;
    TXButton* send_ = nullptr;
    TXText* info3_ = nullptr;

    Subscription errors_;
    Subscription loading_;
    Subscription result_;
};
