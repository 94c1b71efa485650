#include "di/injector.h"

#include "data/converters/fax_converter.h"
#include "data/converters/user_converter.h"

void Injector::registerMappers()
{
    registerFactory<UserConverter>([](Injector&) { return std::make_shared<UserConverter>(); });
    registerFactory<FaxConverter>([](Injector&) { return std::make_shared<FaxConverter>(); });
}
