#include "di/injector.h"

#include "di/service_settings.h"
#include "platform/sip/tls_trust.h"
#include "utils/logger.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {
std::unique_ptr<Injector>& registrySlot()
{
    static std::unique_ptr<Injector> registry;
    return registry;
}
} // namespace

Injector* Injector::instance()
{
    return registrySlot().get();
}

void Injector::initProd()
{
    if (registrySlot()) return;
    auto injector = std::make_unique<Injector>();
    const ServiceSettings& settings = ServiceSettings::current();
    injector->apiBaseUrl = settings.apiBaseUrl;
    injector->callsBaseUrl = settings.callsBaseUrl;
    injector->conversationsBaseUrl = settings.conversationsBaseUrl;
    injector->authBaseUrl = settings.authBaseUrl;
    // Every TLS connection of the process (REST, SIP over WebSocket, the
    // real-time hub) trusts the configured extra authority too, beside the
    // system's ones: also a connection that sets no configuration of its own.
    if (!settings.extraCaCertificates.isEmpty()) TlsTrust::trustByDefault(settings.extraCaCertificates);
    injector->registerProd();
    injector->registerCommon();
    injector->registerBloCs();
    injector->registerMappers();
    registrySlot() = std::move(injector);
}

void Injector::setInstanceForTesting(std::unique_ptr<Injector> injector)
{
    registrySlot() = std::move(injector);
}

std::shared_ptr<Logger> Injector::getLogger()
{
    return getDependency<Logger>();
}

QString Injector::typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
    std::free(demangled);
    return name;
}

void Injector::add(const std::type_info& type, Lifetime lifetime,
                   std::function<std::shared_ptr<void>(Injector&)> recipe)
{
    const std::type_index key(type);
    if (entries_.count(key)) {
        throw InjectorError("Injector: " + typeName(type).toStdString() + " is already registered");
    }
    entries_.emplace(key, Entry{lifetime, std::move(recipe), nullptr, typeName(type)});
}

std::shared_ptr<void> Injector::resolve(const std::type_info& type)
{
    auto it = entries_.find(std::type_index(type));
    if (it == entries_.end()) {
        throw InjectorError("Injector: no registration for " + typeName(type).toStdString());
    }
    Entry& entry = it->second;
    if (entry.lifetime == Lifetime::Factory) return entry.recipe(*this);
    if (entry.instance) return entry.instance;
    if (entry.building) {
        throw InjectorError("Injector: " + entry.name.toStdString() +
                            " needs itself while it is being built; look it up at call time instead");
    }
    entry.building = true;
    try {
        // The map never rehashes away an entry while a recipe runs: recipes
        // only resolve, they do not register.
        std::shared_ptr<void> built = entry.recipe(*this);
        entry.building = false;
        entry.instance = std::move(built);
    } catch (...) {
        // Left unbuilt; the next resolution tries again.
        entry.building = false;
        throw;
    }
    return entry.instance;
}
