/*
 * Creates call sessions through the media module's factory, which is built at the first create()
 * and reused afterwards. Sources for the sample rate and the devices set before that wait in
 * members and move to the engine's factory once it exists. When the module cannot provide one,
 * create() returns an UnavailableMediaSession rather than null, and its offers and answers fail
 * with the reason.
 */
#include "media/lazy_media_session_factory.h"

#include "media/media_module.h"

#include <QTimer>

#include <utility>

namespace {

// The session of a call when the media engine cannot be loaded: every offer
// and answer fails (on the event loop, as the engine's would), so the call
// ends with a media error instead of going on without audio.
class UnavailableMediaSession : public MediaSession {
public:
    explicit UnavailableMediaSession(QString error) : error_(std::move(error)) {}
    ~UnavailableMediaSession() override { dispose(); }

    void createOffer(Direction, SdpCallback done) override { fail(std::move(done)); }
    void createAnswer(const QString&, SdpCallback done) override { fail(std::move(done)); }
    void setRemoteAnswer(const QString&, DoneCallback done) override
    {
        // Adapts `done` to the callback type fail() takes; there is no SDP to pass on, so only the
        // error is.
        fail([done = std::move(done)](const std::optional<QString>&, const QString& error) {
            if (done) done(error);
        });
    }
    IceState iceState() const override { return IceState::Failed; }
    void setIceStateListener(std::function<void(IceState)>) override {}
    // Remembered although there is no audio, so that isMuted() agrees with the last setMuted().
    void setMuted(bool muted) override { muted_ = muted; }
    bool isMuted() const override { return muted_; }
    void sendDtmf(QChar, int) override {}
    // Dropping the token silences failures that are still queued; requests made after it go
    // unanswered too.
    void dispose() override { alive_.reset(); }

private:
    void fail(SdpCallback done)
    {
        // The lambda holds its own copy of the error and a weak token instead of `this`, so it can
        // run after the session is destroyed.
        QTimer::singleShot(0, [alive = std::weak_ptr<char>(alive_), done = std::move(done), error = error_] {
            if (alive.lock() && done) done(std::nullopt, error);
        });
    }

    QString error_;
    bool muted_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace

LazyMediaSessionFactory::LazyMediaSessionFactory(MediaConfig config) : config_(std::move(config)) {}

LazyMediaSessionFactory::~LazyMediaSessionFactory() = default;

std::unique_ptr<MediaSession> LazyMediaSessionFactory::create()
{
    if (!engine_) {
        engine_ = MediaModule::make<&MediaModuleFactories::mediaSessionFactory>(config_);
        if (!engine_)
            return std::make_unique<UnavailableMediaSession>(MediaModule::unavailable(QStringLiteral("media engine")));
        const MediaModuleFactories* module = MediaModule::factories();
        // The sources are set through the module's functions because engine_ is held as the plain
        // MediaSessionFactory interface. The exchange empties the local copies, and a source that
        // was never set is passed on as an empty function.
        module->setSampleRateSource(*engine_, std::exchange(sampleRate_, nullptr));
        module->setDeviceSource(*engine_, std::exchange(devices_, nullptr));
    }
    return engine_->create();
}

void LazyMediaSessionFactory::setSampleRateSource(std::function<int()> source)
{
    if (engine_) MediaModule::factories()->setSampleRateSource(*engine_, std::move(source));
    else sampleRate_ = std::move(source);
}

void LazyMediaSessionFactory::setDeviceSource(std::function<QPair<QString, QString>()> source)
{
    if (engine_) MediaModule::factories()->setDeviceSource(*engine_, std::move(source));
    else devices_ = std::move(source);
}

// The pointer is borrowed: engine_ keeps the factory alive, so callers must not delete it.
MediaSessionFactory* LazyMediaSessionFactory::engine() const
{
    return engine_.get();
}
