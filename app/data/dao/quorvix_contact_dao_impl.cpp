/*
 * Mirrors contacts into one cache table, writing only: each method opens the database, starts a
 * transaction and adds its rows through insertRow(). Errors are not caught here, so a true result
 * means that nothing was thrown, and false is never returned.
 */
#include "data/dao/quorvix_contact_dao_impl.h"

#include "data/converters/json_fields.h"
#include "data/converters/quorvix_contact_converter.h"
#include "data/dao/base_dao.h"

namespace {

const QString kInsert = QStringLiteral("INSERT INTO contactTable (dataId, definition) VALUES (?, ?)");

// Starts no transaction of its own, so call it inside one. A contact without a uuid is stored with
// a NULL dataId.
void insertRow(const QSqlDatabase& db, const QuorvixContact& contact)
{
    BaseDAO::exec(db, kInsert,
                  {contact.contactUuid ? QVariant(*contact.contactUuid) : QVariant(),
                   JsonFields::toText(QuorvixContactConverter::quorvixContactToJsonForLS(contact))});
}

} // namespace

QuorvixContactDAOImpl::QuorvixContactDAOImpl(std::shared_ptr<BaseDAO> baseDao) : baseDao_(std::move(baseDao)) {}

bool QuorvixContactDAOImpl::insertContacts(const QList<QuorvixContact>& contacts)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        // The table is emptied first even when the list is empty, so an empty list clears the
        // cache.
        BaseDAO::exec(db, QStringLiteral("DELETE FROM contactTable"));
        for (const QuorvixContact& contact : contacts) insertRow(db, contact);
    });
    return true;
}

bool QuorvixContactDAOImpl::insertNewContact(const QuorvixContact& contact)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] { insertRow(db, contact); });
    return true;
}

bool QuorvixContactDAOImpl::updateContact(const QuorvixContact& contact)
{
    const QSqlDatabase db = baseDao_->openDataBase();
    BaseDAO::inTransaction(db, [&] {
        // A contact without a uuid matches no row ("dataId = NULL" is never true).
        BaseDAO::exec(db, QStringLiteral("DELETE FROM contactTable WHERE dataId = ?"),
                      {contact.contactUuid ? QVariant(*contact.contactUuid) : QVariant()});
        // Runs whether or not the delete found a row: an unknown uuid is added, and several rows
        // of one uuid become one.
        insertRow(db, contact);
    });
    return true;
}
