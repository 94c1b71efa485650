/*
 * Writes contacts to the cache through a shared BaseDAO, which each method asks for the database;
 * no contact is kept in the object.
 */
#pragma once

#include "data/dao/quorvix_contact_dao.h"

#include <memory>

class BaseDAO;

class QuorvixContactDAOImpl : public QuorvixContactDAO {
public:
    explicit QuorvixContactDAOImpl(std::shared_ptr<BaseDAO> baseDao);

    bool insertContacts(const QList<QuorvixContact>& contacts) override;
    bool insertNewContact(const QuorvixContact& contact) override;
    bool updateContact(const QuorvixContact& contact) override;

private:
    std::shared_ptr<BaseDAO> baseDao_;
};
