#include "data/dao/base_dao.h"

#include "domain/exceptions/database_exception.h"

#include <QSqlError>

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
