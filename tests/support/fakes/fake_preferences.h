#pragma once

#include "platform/core/preferences.h"

#include <QMap>

// In-memory preferences; `failReads` makes every read look unreadable.
class FakePreferences : public Preferences {
public:
    QMap<QString, QVariant> values;
    int writes = 0;

    std::optional<QVariant> value(const QString& key) const override
    {
        if (!values.contains(key)) return std::nullopt;
        return values.value(key);
    }
    void setValue(const QString& key, const QVariant& v) override { values.insert(key, v); ++writes; }
    void remove(const QString& key) override { values.remove(key); ++writes; }
    bool contains(const QString& key) const override { return values.contains(key); }
};
