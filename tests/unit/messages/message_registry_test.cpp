#include "data/api/message_api_impl.h"
#include "data/converters/message_sms_converter.h"
#include "data/dao/message_dao_impl.h"
#include "data/repositories_impl/message_repository_ls_impl.h"
#include "support/registry_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageRegistryTest, TheRepositoryAndItsClientAndCacheAreLazySingletons)
{
    RegistryScope scope(true);
    Injector& injector = scope.injector();
    auto repository = injector.getDependency<MessageRepository>();
    EXPECT_NE(dynamic_cast<MessageRepositoryLSImpl*>(repository.get()), nullptr);
    EXPECT_EQ(injector.getDependency<MessageRepository>(), repository);
    EXPECT_NE(dynamic_cast<MessageAPIImpl*>(injector.getDependency<MessageAPI>().get()), nullptr);
    EXPECT_NE(dynamic_cast<MessageDAOImpl*>(injector.getDependency<MessageDAO>().get()), nullptr);
    EXPECT_NE(injector.getDependency<MessageSmsConverter>(), injector.getDependency<MessageSmsConverter>())
        << "a factory";
}

} // namespace
