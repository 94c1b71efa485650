#include "di/injector.h"

#include "access/access_manager_impl.h"
#include "data/dao/base_dao_impl.h"
#include "data/dao/token_dao_impl.h"
#include "data/dao/user_dao_impl.h"

void Injector::registerProd()
{
    registerSingleton<BaseDAO>([](Injector&) { return std::make_shared<BaseDAOImpl>(); });
    registerSingleton<TokenDao>([](Injector&) { return std::make_shared<TokenDaoImpl>(); });
    registerSingleton<UserDao>([](Injector&) { return std::make_shared<UserDaoImpl>(); });
    // The user repository is looked up at each computation, not held.
    registerSingleton<AccessManager>([](Injector&) { return std::make_shared<AccessManagerImpl>(); });
}
