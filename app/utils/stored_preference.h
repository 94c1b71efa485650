#pragma once

#include <QVariant>

#include <optional>

// One value in the platform's preference store, read and written so that a
// missing or failing store never throws: a failure is logged as
// "[owner] cannot read the <what>" (or "store") and the caller goes on with
// its own value for this run.
class StoredPreference {
public:
    static std::optional<QVariant> read(const char* key, const char* owner, const char* what);
    static void write(const char* key, const QVariant& value, const char* owner, const char* what);
};
