#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The local cache database "quorvix.db". DAOs call openDataBase() before
// each query. Statements take outside values only as bound parameters;
// writes of several rows go through inTransaction().
class BaseDAO {
public:
    virtual ~BaseDAO() = default;

    // The one handle of this process; opens, creates or rebuilds the file on
    // the first call. Throws DatabaseException; a failed open keeps nothing.
    virtual QSqlDatabase openDataBase() = 0;
    // Deletes the database file (closing the handle first); true unless it throws.
    virtual bool initDeleteDb() = 0;

    // The tables that mirror the signed-in account's lists: calls,
    // voicemails, extensions, business numbers, conversations, messages,
    // contacts, faxes and fax lines.
    static const QStringList& accountListTables();
    // Empties those tables in one transaction (sign-out, domain change). The
    // account's other records (downloaded audio, default and verified
    // numbers, contact-use counts) are AccountRecords'. Throws DatabaseException.
    void clearAccountLists();

    // Prepares `sql`, binds `values` in order and runs it. Throws DatabaseException.
    static QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    // Runs `body` in one transaction: committed when it returns, rolled back
    // (and the error raised again) when it throws.
    static void inTransaction(QSqlDatabase db, const std::function<void()>& body);

    // Opens the SQLite file `path` on the connection `name` (added when new)
    // and runs `prepare` on it. On any failure the connection is closed and
    // removed again, and DatabaseException carries the reason.
    static QSqlDatabase openConnection(const QString& name, const QString& path,
                                       const std::function<void(QSqlDatabase&)>& prepare);
    // Closes and removes the connection `name` when there is one.
    static void closeConnection(const QString& name);
};
