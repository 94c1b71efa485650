#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The key-value preference store for small, non-secret settings.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
};
