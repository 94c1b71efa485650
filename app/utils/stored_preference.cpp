#include "utils/stored_preference.h"

#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <QDebug>

#include <exception>

namespace {
void warn(const char* owner, const char* action, const char* what, const char* reason)
{
    const QString text = QStringLiteral("[%1] cannot %2 the %3")
                             .arg(QLatin1String(owner), QLatin1String(action), QLatin1String(what));
    if (reason) qWarning().noquote() << text + QLatin1Char(':') << reason;
    else qWarning().noquote() << text;
}
} // namespace

std::optional<QVariant> StoredPreference::read(const char* key, const char* owner, const char* what)
{
    try {
        if (const auto& prefs = PlatformServices::current().preferences) return prefs->value(QString::fromLatin1(key));
    } catch (const std::exception& e) {
        warn(owner, "read", what, e.what());
    } catch (...) {
        warn(owner, "read", what, nullptr);
    }
    return std::nullopt;
}

void StoredPreference::write(const char* key, const QVariant& value, const char* owner, const char* what)
{
    try {
        if (const auto& prefs = PlatformServices::current().preferences) prefs->setValue(QString::fromLatin1(key), value);
    } catch (const std::exception& e) {
        warn(owner, "store", what, e.what());
    } catch (...) {
        warn(owner, "store", what, nullptr);
    }
}
