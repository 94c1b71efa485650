#pragma once

#include "sip/sip_stack_agent.h"

#include <QHash>
#include <QPointer>

#include <memory>

class MediaSessionFactory;
class SipCall;
class SipStackCallImpl;
class SipUserAgent;

// SipStackAgent on our SIP user agent (platform/sip); the calls' media
// sessions come from `mediaFactory`.
class SipStackAgentImpl : public SipStackAgent {
    Q_OBJECT
public:
    explicit SipStackAgentImpl(std::shared_ptr<MediaSessionFactory> mediaFactory, QObject* parent = nullptr);
    ~SipStackAgentImpl() override;

    void start(const SipUserAgentSettings& settings) override;
    void stop() override;
    void registerNow() override;
    void unregister() override;
    void setExtraRegisterHeaders(const QStringList& lines) override;
    bool isRegistered() const override;
    bool isConnected() const override;
    SipStackCall* call(const QString& target, OfferModifier offerModifier) override;
    bool subscribe(const QString& target, const QString& event, const QString& accept) override;

    // The user agent itself (diagnostics and tests).
    SipUserAgent* userAgent() const { return ua_.get(); }

private:
    SipStackCallImpl* wrap(SipCall* call);

    std::shared_ptr<MediaSessionFactory> mediaFactory_;
    std::unique_ptr<SipUserAgent> ua_;
};
