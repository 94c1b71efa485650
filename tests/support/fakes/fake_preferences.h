#pragma once

#include "platform/core/preferences.h"

#include <QMap>

#include <stdexcept>

// In-memory preferences; `failReads` / `failWrites` make the store throw.
class FakePreferences : public Preferences {
public:
    QMap<QString, QVariant> values;
    int writes = 0;
    bool failReads = false;
    bool failWrites = false;

    std::optional<QVariant> value(const QString& key) const override
    {
        if (failReads) throw std::runtime_error("preferences unreadable");
        if (!values.contains(key)) return std::nullopt;
        return values.value(key);
    }
    void setValue(const QString& key, const QVariant& v) override
    {
        if (failWrites) throw std::runtime_error("preferences not writable");
        values.insert(key, v);
        ++writes;
    }
    void remove(const QString& key) override { values.remove(key); ++writes; }
    bool contains(const QString& key) const override { return values.contains(key); }
};
