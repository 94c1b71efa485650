/*
 * Runs each keyring operation as a QtKeychain job and turns its asynchronous end into a returned
 * Outcome. The three operations share one path: build a job on the heap, hand it to runJob(), then
 * either translate the job's error and delete it, or leave a timed-out job to delete itself. A
 * missing entry counts as success.
 */
#include "data/secure/keychain_secure_store_backend.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

KeychainSecureStoreBackend::KeychainSecureStoreBackend(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout)
{
}

// Other events of this thread are still delivered while the loop waits, so a caller can be
// re-entered before its call returns.
bool KeychainSecureStoreBackend::runJob(QKeychain::Job& job)
{
    // The callers read the error and the text after the finished signal, so the job must outlive
    // it.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout_);
    job.start();
    // If the job finished inside start(), quit() came before exec() and had no effect; entering
    // the loop then would wait out the whole timeout.
    if (!finished) loop.exec();
    return finished;
}

SecureStoreBackend::Outcome KeychainSecureStoreBackend::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    if (!runJob(*job)) {
        // The job may still finish later; it deletes itself then.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return Outcome::failure(QStringLiteral("no answer from the secret service"));
    }
    Outcome outcome;
    if (job->error() == QKeychain::NoError) outcome = Outcome::success(job->textData());
    else if (job->error() == QKeychain::EntryNotFound) outcome = Outcome::success(std::nullopt);
    else outcome = Outcome::failure(job->errorString());
    delete job;
    return outcome;
}

SecureStoreBackend::Outcome KeychainSecureStoreBackend::write(const QString& key, const QString& value)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    // A timeout is reported as failure although the job is still running, so the value may yet be
    // stored.
    if (!runJob(*job)) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return Outcome::failure(QStringLiteral("no answer from the secret service"));
    }
    Outcome outcome = job->error() == QKeychain::NoError ? Outcome::success() : Outcome::failure(job->errorString());
    delete job;
    return outcome;
}

SecureStoreBackend::Outcome KeychainSecureStoreBackend::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    if (!runJob(*job)) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return Outcome::failure(QStringLiteral("no answer from the secret service"));
    }
    // Deleting an absent key succeeds, which lets SecureStore wipe keys that were never stored.
    const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    Outcome outcome = ok ? Outcome::success() : Outcome::failure(job->errorString());
    delete job;
    return outcome;
}
