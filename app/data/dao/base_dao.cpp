#include "data/dao/base_dao.h"

#include "domain/exceptions/database_exception.h"
#include "utils/private_files.h"

#include <QSqlError>

const QStringList& BaseDAO::accountListTables()
{
    static const QStringList tables{
        QStringLiteral("callTable"),         QStringLiteral("voiceMailTable"), QStringLiteral("extensionTable"),
        QStringLiteral("destinationTable"),  QStringLiteral("conversationTable"), QStringLiteral("messageTable"),
        QStringLiteral("contactTable"),      QStringLiteral("faxTable"),       QStringLiteral("faxConfigurationTable")};
    return tables;
}

void BaseDAO::clearAccountLists()
{
    QSqlDatabase db = openDataBase();
    inTransaction(db, [&] {
        for (const QString& table : accountListTables()) exec(db, QStringLiteral("DELETE FROM ") + table);
    });
}

QSqlQuery BaseDAO::exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql)) throw DatabaseException(query.lastError().text());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw DatabaseException(query.lastError().text());
    return query;
}

void BaseDAO::inTransaction(QSqlDatabase db, const std::function<void()>& body)
{
    if (!db.transaction()) throw DatabaseException(db.lastError().text());
    try {
        body();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw DatabaseException(error);
    }
}

QSqlDatabase BaseDAO::openConnection(const QString& name, const QString& path,
                                     const std::function<void(QSqlDatabase&)>& prepare)
{
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        try {
            if (!db.open()) throw DatabaseException(db.lastError().text());
            // The journal SQLite writes beside it takes the file's permissions.
            if (!PrivateFiles::restrictFile(path)) throw DatabaseException(QStringLiteral("cannot make the file private"));
            prepare(db);
            return db;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        db.close();
    }
    // No handle may be left in scope when the connection is removed.
    QSqlDatabase::removeDatabase(name);
    throw DatabaseException(failure);
}

void BaseDAO::closeConnection(const QString& name)
{
    if (name.isEmpty() || !QSqlDatabase::contains(name)) return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}
