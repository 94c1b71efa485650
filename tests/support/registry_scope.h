#pragma once

#include "di/injector.h"
#include "platform/core/platform_services.h"

// Installs a fresh registry (and a platform set) for one test and removes
// them afterwards, so tests never share singletons.
class RegistryScope {
public:
    explicit RegistryScope(bool prod = false)
    {
        if (prod) {
            Injector::setInstanceForTesting(nullptr);
            Injector::initProd();
        } else {
            Injector::setInstanceForTesting(std::make_unique<Injector>());
        }
    }
    ~RegistryScope()
    {
        Injector::setInstanceForTesting(nullptr);
        PlatformServices::install({});
    }
    Injector& injector() { return *Injector::instance(); }
};
