#pragma once

#include "ui/contacts/quorvix_contact_save_bloc.h"

// The new-contact form's controller: creates the contact on the service.
class NewQuorvixContactBloC : public QuorvixContactSaveBloC {
public:
    NewQuorvixContactBloC(std::shared_ptr<QuorvixContactRepository> repository, std::shared_ptr<Logger> logger)
        : QuorvixContactSaveBloC(std::move(repository), std::move(logger))
    {
    }

    void saveContact(const QuorvixContact& contact) { save(contact, Kind::create); }
};
