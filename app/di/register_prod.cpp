#include "di/injector.h"

void Injector::registerProd()
{
}
