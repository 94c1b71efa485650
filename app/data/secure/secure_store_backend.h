#pragma once

#include <QString>

#include <optional>

// One platform credential store: one text item per key under the
// application's service name. Calls complete before they return.
class SecureStoreBackend {
public:
    struct Outcome {
        bool ok = true;                // the store answered
        std::optional<QString> value;  // read: the item, absent when there is none
        QString error;                 // when !ok: what went wrong (never the value)

        static Outcome success(std::optional<QString> value = std::nullopt) { return {true, std::move(value), {}}; }
        static Outcome failure(QString error) { return {false, std::nullopt, std::move(error)}; }
    };

    virtual ~SecureStoreBackend() = default;
    virtual Outcome read(const QString& key) = 0;
    virtual Outcome write(const QString& key, const QString& value) = 0;
    // Deleting an item that does not exist succeeds.
    virtual Outcome remove(const QString& key) = 0;
};
