/*
 * Registers the data converters through registerFactory instead of registerSingleton. Each lambda
 * makes a new converter whenever it runs and takes nothing from the injector, so these
 * registrations need no other one and their order does not matter.
 */
#include "di/injector.h"

#include "data/converters/contact_history_converter.h"
#include "data/converters/fax_converter.h"
#include "data/converters/message_sms_converter.h"
#include "data/converters/quorvix_contact_converter.h"
#include "data/converters/user_converter.h"

void Injector::registerMappers()
{
    registerFactory<UserConverter>([](Injector&) { return std::make_shared<UserConverter>(); });
    registerFactory<FaxConverter>([](Injector&) { return std::make_shared<FaxConverter>(); });
    registerFactory<QuorvixContactConverter>([](Injector&) { return std::make_shared<QuorvixContactConverter>(); });
    registerFactory<ContactHistoryConverter>([](Injector&) { return std::make_shared<ContactHistoryConverter>(); });
    registerFactory<MessageSmsConverter>([](Injector&) { return std::make_shared<MessageSmsConverter>(); });
}
