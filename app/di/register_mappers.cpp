#include "di/injector.h"

void Injector::registerMappers()
{
}
