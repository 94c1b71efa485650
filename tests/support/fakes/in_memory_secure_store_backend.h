#pragma once

#include "data/secure/secure_store_backend.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>

// The secure store in memory. `available` false makes every call fail the
// way a missing Secret Service does; `failDeletes` makes only deletions fail.
class InMemorySecureStoreBackend : public SecureStoreBackend {
public:
    QMap<QString, QString> items;
    bool available = true;
    QSet<QString> failDeletes;
    QStringList reads, writes, removes;  // every call, in order
    // Runs inside a write, before it is stored: the keyring's own store runs
    // the event loop while it writes, and anything may happen meanwhile.
    std::function<void(const QString& key)> duringWrite;

    Outcome read(const QString& key) override
    {
        reads << key;
        if (!available) return Outcome::failure(QStringLiteral("no secret service"));
        if (!items.contains(key)) return Outcome::success(std::nullopt);
        return Outcome::success(items.value(key));
    }
    Outcome write(const QString& key, const QString& value) override
    {
        writes << key;
        if (duringWrite) duringWrite(key);
        if (!available) return Outcome::failure(QStringLiteral("no secret service"));
        items.insert(key, value);
        return Outcome::success();
    }
    Outcome remove(const QString& key) override
    {
        removes << key;
        if (!available || failDeletes.contains(key)) return Outcome::failure(QStringLiteral("could not delete"));
        items.remove(key);
        return Outcome::success();
    }
};
