#include "di/injector.h"

#include "app_bloc.h"
#include "sip/sip_call_manager.h"

void Injector::registerBloCs()
{
    registerFactory<AppBloC>([](Injector& i) {
        // The call manager is registered with the telephony layer; until a
        // build carries it (and every service it is built from) the root view
        // runs without one.
        std::shared_ptr<SipCallManager> callManager;
        try {
            if (i.isRegistered<SipCallManager>()) callManager = i.getDependency<SipCallManager>();
        } catch (const InjectorError&) {
        }
        return std::make_shared<AppBloC>(callManager);
    });
}
