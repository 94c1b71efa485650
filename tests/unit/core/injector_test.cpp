/*
 * Checks the registry that builds objects from recipes registered by type. A singleton recipe runs
 * on first request and its result is shared, while a factory recipe runs for each request and may
 * resolve its own dependencies through the injector passed to it. Failures are covered too: an
 * unknown type, a duplicate registration, a throwing recipe and a recipe that needs itself.
 */
#include "di/injector.h"
#include "support/registry_scope.h"

#include <gtest/gtest.h>

namespace {

struct Repo {
    int id;
};
struct Controller {
    std::shared_ptr<Repo> repo;
};
struct NeverRegistered {};
struct Flaky {};
struct SelfNeeding {};

class InjectorTest : public ::testing::Test {
protected:
    RegistryScope scope;
    // Refers into the scope, so the scope must be declared first and outlive it.
    Injector& injector = scope.injector();
    int repoBuilds = 0;

    void SetUp() override
    {
        // The counter doubles as the new object's id, so a second build would show in both.
        injector.registerSingleton<Repo>([this](Injector&) { return std::make_shared<Repo>(Repo{++repoBuilds}); });
        injector.registerFactory<Controller>(
            [](Injector& i) { return std::make_shared<Controller>(Controller{i.getDependency<Repo>()}); });
    }
};

TEST_F(InjectorTest, SingletonIsBuiltOnceAndFactoriesGiveNewObjectsSharingIt)
{
    EXPECT_EQ(repoBuilds, 0) << "nothing is built at registration";
    auto a = injector.getNewBloc<Controller>();
    auto b = injector.getNewBloc<Controller>();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->repo.get(), b->repo.get());
    EXPECT_EQ(injector.getDependency<Repo>().get(), a->repo.get());
    EXPECT_EQ(repoBuilds, 1);
}

TEST_F(InjectorTest, UnregisteredTypeFailsNamingTheType)
{
    try {
        injector.getDependency<NeverRegistered>();
        FAIL() << "expected an error";
    } catch (const InjectorError& e) {
        // The message must contain the type's name, so a missing registration can be found from
        // the error alone.
        EXPECT_NE(std::string(e.what()).find("NeverRegistered"), std::string::npos) << e.what();
    }
}

TEST_F(InjectorTest, RegisteringATypeTwiceFails)
{
    EXPECT_THROW(injector.registerSingleton<Repo>([](Injector&) { return std::make_shared<Repo>(); }), InjectorError);
}

TEST_F(InjectorTest, FailedRecipeLeavesSingletonUnbuiltAndIsRetried)
{
    int attempts = 0;
    injector.registerSingleton<Flaky>([&attempts](Injector&) {
        // The first attempt throws and the second succeeds. The third request must reuse that
        // result, so the counter stops at 2; a failure is therefore not cached but a success is.
        if (++attempts == 1) throw std::runtime_error("first build fails");
        return std::make_shared<Flaky>();
    });
    EXPECT_THROW(injector.getDependency<Flaky>(), std::runtime_error);
    auto first = injector.getDependency<Flaky>();
    ASSERT_TRUE(first);
    EXPECT_EQ(injector.getDependency<Flaky>().get(), first.get());
    EXPECT_EQ(attempts, 2);
}

TEST_F(InjectorTest, ASingletonNeedingItselfFailsInsteadOfRecursing)
{
    injector.registerSingleton<SelfNeeding>([](Injector& i) {
        // Asks for the type while it is still being built; without detection this would recurse
        // until the stack ran out.
        i.getDependency<SelfNeeding>();
        return std::make_shared<SelfNeeding>();
    });
    EXPECT_THROW(injector.getDependency<SelfNeeding>(), InjectorError);
}

TEST(InjectorProdTest, SecondInitKeepsTheFirstRegistryAndItsSingletons)
{
    RegistryScope scope(true);
    Injector* first = Injector::instance();
    auto logger = first->getLogger();
    // A repeated initialisation must leave the registry alone, otherwise pointers already handed
    // out would refer to a replaced one.
    Injector::initProd();
    EXPECT_EQ(Injector::instance(), first);
    EXPECT_EQ(Injector::instance()->getLogger().get(), logger.get());
    EXPECT_FALSE(first->apiBaseUrl.isEmpty());
    EXPECT_FALSE(first->apiBaseUrl.endsWith('/'));
}

} // namespace
