#include "ui/contacts/contact_detail_bloc.h"

ContactDetailBloC::ContactDetailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                                     std::shared_ptr<DisaCallManager> disaCallManager,
                                     std::shared_ptr<AccessManager> accessManager,
                                     std::shared_ptr<ConfigsRepository> configsRepository,
                                     std::shared_ptr<DevicePermissionManager> permissionManager,
                                     CallStarter::TimerFactory timers)
    : accessManager_(std::move(accessManager)),
      starter_(CallStartRules::contactDetail(), std::move(configsRepository), std::move(callRepository),
               std::move(disaCallManager), std::move(permissionManager), std::move(logger), *this, std::move(timers))
{
}

void ContactDetailBloC::dispose()
{
    avatar_.close();
    disposeErrorHandlerBloC();
    starter_.dispose();
}
