#pragma once

#include "data/dao/user_dao_impl.h"
#include "data/mercure_rt/mercure_hub_client_impl.h"
#include "data/mercure_rt/mercure_rt_manager_impl.h"
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"
#include "support/manual_timer.h"

#include <QSslConfiguration>

#include <memory>

// The real-time manager of a signed-in session on the local hub, built as
// the application builds it, over a store of the test holding the
// session's real-time configuration. Its 120 s rebuild runs on a clock
// that moves only when the test says so.
struct HubSubscriber {
    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    SecureStore store{backend, prefs};
    std::shared_ptr<UserDaoImpl> storedUser = std::make_shared<UserDaoImpl>(&store, prefs);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MercureRTManagerImpl> manager;

    // Stores `config` and builds the manager (not yet subscribed).
    MercureRTManagerImpl& build(const RealTimeConfiguration& config, const QSslConfiguration& tls,
                                std::shared_ptr<Logger> logger)
    {
        storedUser->saveRealTimeConfiguration(config);
        manager = std::make_shared<MercureRTManagerImpl>(
            storedUser, std::move(logger),
            [tls](const RealTimeConfiguration& c, const QString& lastEventId) {
                return std::make_shared<MercureHubClientImpl>(c, tls, lastEventId);
            },
            std::make_unique<ManualOneShotTimer>(clock));
        return *manager;
    }
};
