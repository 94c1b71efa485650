#pragma once

#include "domain/models/quorvix_contact.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/contacts/update_quorvix_contact_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class QuorvixContactFormView;

// Edits a business contact: its first phone, names and e-mail. Opened as a
// sheet; closes with the saved QuorvixContact.
class UpdateQuorvixContactPage : public QWidget, public StateWithBloC<UpdateQuorvixContactBloC> {
    Q_OBJECT
public:
    explicit UpdateQuorvixContactPage(QuorvixContact contact, QWidget* parent = nullptr);
    ~UpdateQuorvixContactPage() override;

    QuorvixContactFormView* form() const { return form_; }

private:
    QuorvixContact contact_;
    QuorvixContactFormView* form_ = nullptr;
    Subscription errors_;
    Subscription saved_;
};
