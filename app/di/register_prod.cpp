#include "di/injector.h"

#include "data/dao/token_dao_impl.h"

void Injector::registerProd()
{
    registerSingleton<TokenDao>([](Injector&) { return std::make_shared<TokenDaoImpl>(); });
}
