#pragma once

#include "data/transfer/transfer_usage.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Remembers to which numbers and extensions an account has transferred
// calls, in its own database "transfer_usage.db" (kept at sign-out and when
// the cache database is removed). No operation reports an error.
class TransferUsageStore {
public:
    static const QString kFileName;  // "transfer_usage.db"
    static constexpr int kVersion = 1;

    // `directory` empty: the application data directory.
    explicit TransferUsageStore(QString directory = {});
    ~TransferUsageStore();
    TransferUsageStore(const TransferUsageStore&) = delete;
    TransferUsageStore& operator=(const TransferUsageStore&) = delete;

    static TransferUsageStore& instance();

    // Counts one transfer; the label and extension flag are refreshed.
    void recordUse(const QString& account, const QString& target, const QString& label, bool isExtension);
    // The most recent target of the account.
    std::optional<TransferUsage> lastUsed(const QString& account);
    // Up to five targets by use count, the most recent first among equals,
    // without `excludeTarget`.
    QList<TransferUsage> mostUsed(const QString& account, const std::optional<QString>& excludeTarget = std::nullopt);

private:
    enum class Order { LastUsed, MostUsed };
    QSqlDatabase open();
    QList<TransferUsage> query(const QString& account, int limit, Order order);

    QString directory_;
    QString connectionName_;
    bool open_ = false;
};
