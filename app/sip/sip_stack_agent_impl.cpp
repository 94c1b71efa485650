#include "sip/sip_stack_agent_impl.h"

#include "platform/sip/media_session.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_subscription.h"
#include "platform/sip/sip_user_agent.h"
#include "sip/sip_stack_call_impl.h"

SipStackAgentImpl::SipStackAgentImpl(std::shared_ptr<MediaSessionFactory> mediaFactory, QObject* parent)
    : SipStackAgent(parent), mediaFactory_(std::move(mediaFactory)),
      ua_(std::make_unique<SipUserAgent>(mediaFactory_.get()))
{
    connect(ua_.get(), &SipUserAgent::registrationStateChanged, this, &SipStackAgent::registrationStateChanged);
    connect(ua_.get(), &SipUserAgent::transportStateChanged, this, &SipStackAgent::transportStateChanged);
    connect(ua_.get(), &SipUserAgent::callEvent, this,
            [this](SipCall* call, const SipCallEvent& event) { emit callEvent(wrap(call), event); });
    connect(ua_.get(), &SipUserAgent::notifyReceived, this, [this](SipSubscription* s, const SipMessage& notify) {
        emit notifyReceived(s->target(), notify.header(QStringLiteral("From")), notify.body());
    });
    connect(ua_.get(), &SipUserAgent::messageReceived, this, &SipStackAgent::messageReceived);
}

SipStackAgentImpl::~SipStackAgentImpl()
{
    // The calls (and their wrappers) go with the user agent.
    ua_.reset();
}

SipStackCallImpl* SipStackAgentImpl::wrap(SipCall* call)
{
    if (auto* existing = call->findChild<SipStackCallImpl*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new SipStackCallImpl(call);
}

void SipStackAgentImpl::start(const SipUserAgentSettings& settings)
{
    ua_->start(settings);
}

void SipStackAgentImpl::stop()
{
    ua_->stop();
}

void SipStackAgentImpl::registerNow()
{
    ua_->registerNow();
}

void SipStackAgentImpl::unregister()
{
    ua_->unregister();
}

void SipStackAgentImpl::setExtraRegisterHeaders(const QStringList& lines)
{
    ua_->setExtraRegisterHeaders(lines);
}

bool SipStackAgentImpl::isRegistered() const
{
    return ua_->isRegistered();
}

bool SipStackAgentImpl::isConnected() const
{
    return ua_->isConnected();
}

SipStackCall* SipStackAgentImpl::call(const QString& target, OfferModifier offerModifier)
{
    SipCall* c = ua_->call(target, std::move(offerModifier));
    return c ? wrap(c) : nullptr;
}

bool SipStackAgentImpl::subscribe(const QString& target, const QString& event, const QString& accept)
{
    return ua_->subscribe(target, event, accept) != nullptr;
}
