#include "data/transfer/transfer_usage_store.h"

#include "data/dao/base_dao.h"
#include "domain/exceptions/database_exception.h"
#include "utils/private_files.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>

const QString TransferUsageStore::kFileName = QStringLiteral("transfer_usage.db");

TransferUsageStore::TransferUsageStore(QString directory) : directory_(std::move(directory)) {}

TransferUsageStore::~TransferUsageStore()
{
    if (QCoreApplication::instance()) BaseDAO::closeConnection(connectionName_);
}

TransferUsageStore& TransferUsageStore::instance()
{
    // Kept for the whole run, never destroyed.
    static TransferUsageStore* store = new TransferUsageStore();
    return *store;
}

QSqlDatabase TransferUsageStore::open()
{
    if (open_) return QSqlDatabase::database(connectionName_, false);
    QString dir = directory_;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw DatabaseException(QStringLiteral("no application data directory"));
    if (!PrivateFiles::makeFolder(dir)) throw DatabaseException(QStringLiteral("cannot create the data folder"));
    const QString path = dir + QLatin1Char('/') + kFileName;
    connectionName_ = QStringLiteral("quorvix_transfer:") + path;
    QSqlDatabase db = BaseDAO::openConnection(connectionName_, path, [](QSqlDatabase& db) {
        QSqlQuery version = BaseDAO::exec(db, QStringLiteral("PRAGMA user_version"));
        const int stored = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        if (stored == 0) {
            BaseDAO::inTransaction(db, [&] {
                BaseDAO::exec(db, QStringLiteral(R"(CREATE TABLE IF NOT EXISTS transfer_usage (
                        id INTEGER PRIMARY KEY AUTOINCREMENT,
                        account TEXT NOT NULL,
                        target TEXT NOT NULL,
                        label TEXT NOT NULL,
                        is_extension INTEGER NOT NULL DEFAULT 0,
                        count INTEGER NOT NULL DEFAULT 0,
                        last_used INTEGER NOT NULL,
                        UNIQUE(account, target)
                    ))"));
                BaseDAO::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
            });
        }
    });
    open_ = true;
    return db;
}

void TransferUsageStore::recordUse(const QString& account, const QString& target, const QString& label,
                                   bool isExtension)
{
    try {
        QSqlDatabase db = open();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const int flag = isExtension ? 1 : 0;
        BaseDAO::inTransaction(db, [&] {
            QSqlQuery update = BaseDAO::exec(
                db,
                QStringLiteral("UPDATE transfer_usage SET count = count + 1, last_used = ?, label = ?, is_extension = ? "
                               "WHERE account = ? AND target = ?"),
                {now, label, flag, account, target});
            if (update.numRowsAffected() == 0) {
                BaseDAO::exec(db,
                              QStringLiteral("INSERT INTO transfer_usage (account, target, label, is_extension, count, "
                                             "last_used) VALUES (?, ?, ?, ?, 1, ?)"),
                              {account, target, label, flag, now});
            }
        });
    } catch (const std::exception& e) {
        qDebug().noquote() << "[TransferUsageStore] recordUse error:" << e.what();
    }
}

QList<TransferUsage> TransferUsageStore::query(const QString& account, int limit, Order order)
{
    QList<TransferUsage> rows;
    try {
        QSqlDatabase db = open();
        // The order is one of two fixed texts, never outside input.
        const QString orderBy = order == Order::LastUsed ? QStringLiteral("last_used DESC")
                                                         : QStringLiteral("count DESC, last_used DESC");
        QSqlQuery q = BaseDAO::exec(db,
                                    QStringLiteral("SELECT target, label, is_extension, count, last_used FROM "
                                                   "transfer_usage WHERE account = ? ORDER BY %1 LIMIT ?")
                                        .arg(orderBy),
                                    {account, limit});
        while (q.next()) {
            TransferUsage usage;
            usage.target = q.value(0).toString();
            usage.label = q.value(1).toString();
            usage.is_extension = q.value(2).toInt() == 1;
            usage.count = q.value(3).toInt();
            usage.last_used = QDateTime::fromMSecsSinceEpoch(q.value(4).toLongLong()).toLocalTime();
            rows.append(usage);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[TransferUsageStore] query error:" << e.what();
        rows.clear();
    }
    return rows;
}

std::optional<TransferUsage> TransferUsageStore::lastUsed(const QString& account)
{
    const QList<TransferUsage> rows = query(account, 1, Order::LastUsed);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QList<TransferUsage> TransferUsageStore::mostUsed(const QString& account, const std::optional<QString>& excludeTarget)
{
    QList<TransferUsage> rows = query(account, excludeTarget ? 6 : 5, Order::MostUsed);
    if (excludeTarget) rows.removeIf([&](const TransferUsage& u) { return u.target == *excludeTarget; });
    return rows.mid(0, 5);
}
