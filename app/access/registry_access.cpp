/*
 * Fetches the access flags anew at each call, testing the registry and the registration before
 * asking.
 */
#include "access/registry_access.h"

#include "access/access_manager.h"
#include "di/injector.h"

std::shared_ptr<AccessManager> registryAccessManager()
{
    Injector* injector = Injector::instance();
    if (!injector || !injector->isRegistered<AccessManager>()) return nullptr;
    return injector->getDependency<AccessManager>();
}
