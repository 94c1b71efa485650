#pragma once

#include "ui/contacts/quorvix_contact_save_bloc.h"

// The edit form's controller: replaces the contact on the service.
class UpdateQuorvixContactBloC : public QuorvixContactSaveBloC {
public:
    UpdateQuorvixContactBloC(std::shared_ptr<Logger> logger, std::shared_ptr<QuorvixContactRepository> repository)
        : QuorvixContactSaveBloC(std::move(repository), std::move(logger))
    {
    }

    void saveContact(const QuorvixContact& contact) { save(contact, Kind::update); }
};
