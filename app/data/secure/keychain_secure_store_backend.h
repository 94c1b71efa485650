#pragma once

#include "data/secure/secure_store_backend.h"

#include <chrono>

namespace QKeychain {
class Job;
}

// The operating system's credential store through QtKeychain (the Secret
// Service on Linux). Never falls back to an unencrypted file. Each call waits
// for its job in a local event loop, bounded by `timeout`, so a Secret
// Service that does not answer ends as a failure instead of a hang.
class KeychainSecureStoreBackend : public SecureStoreBackend {
public:
    explicit KeychainSecureStoreBackend(QString service,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(30));

    Outcome read(const QString& key) override;
    Outcome write(const QString& key, const QString& value) override;
    Outcome remove(const QString& key) override;

    const QString& service() const { return service_; }

private:
    // Starts `job` and waits for it; false when it timed out.
    bool runJob(QKeychain::Job& job);

    QString service_;
    std::chrono::milliseconds timeout_;
};
