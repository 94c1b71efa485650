#pragma once

#include "ui/base/bloc/state_with_bloc.h"
#include "ui/contacts/new_quorvix_contact_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

#include <optional>

class QuorvixContactFormView;

// Creates a business contact. Opened as a sheet, optionally with a number
// and a name to start from; closes with the saved QuorvixContact.
class NewQuorvixContactPage : public QWidget, public StateWithBloC<NewQuorvixContactBloC> {
    Q_OBJECT
public:
    explicit NewQuorvixContactPage(std::optional<QString> phoneNumber = std::nullopt,
                                   std::optional<QString> name = std::nullopt, QWidget* parent = nullptr);
    ~NewQuorvixContactPage() override;

    QuorvixContactFormView* form() const { return form_; }

private:
    QuorvixContactFormView* form_ = nullptr;
    Subscription errors_;
    Subscription saved_;
};
