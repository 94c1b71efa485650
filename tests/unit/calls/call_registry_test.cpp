/*
 * Checks how the injector resolves the call types. The repository, both service APIs and the DAO
 * come back as their real implementations, and asking twice for the repository gives the same
 * object, while two requests for an audio controller give two different ones.
 */
#include "data/api/call_api_impl.h"
#include "data/api/voice_mail_api_impl.h"
#include "data/dao/call_dao_impl.h"
#include "data/repositories_impl/call_repository_ls_impl.h"
#include "support/registry_scope.h"
#include "ui/base/audio/audio_download_bloc.h"
#include "ui/base/audio/audio_player_bloc.h"

#include <gtest/gtest.h>

namespace {

TEST(CallRegistryTest, TheCallSideIsMadeOfLazySingletonsAndThePlayerOfFreshControllers)
{
    RegistryScope scope(true);
    Injector& injector = scope.injector();
    auto repository = injector.getDependency<CallRepository>();
    EXPECT_NE(dynamic_cast<CallRepositoryLSImpl*>(repository.get()), nullptr);
    EXPECT_EQ(injector.getDependency<CallRepository>(), repository);
    EXPECT_NE(dynamic_cast<CallApiImpl*>(injector.getDependency<CallApi>().get()), nullptr);
    EXPECT_NE(dynamic_cast<VoiceMailApiImpl*>(injector.getDependency<VoiceMailApi>().get()), nullptr);
    EXPECT_NE(dynamic_cast<CallDaoImpl*>(injector.getDependency<CallDao>().get()), nullptr);

    auto player = injector.getNewBloc<AudioPlayerBloC>();
    EXPECT_NE(injector.getNewBloc<AudioPlayerBloC>(), player);
    EXPECT_NE(injector.getNewBloc<AudioDownloadBloC>(), injector.getNewBloc<AudioDownloadBloC>());
    // `player` is disposed by hand while `scope`, declared first, still keeps the injector alive.
    player->dispose();
}

} // namespace
