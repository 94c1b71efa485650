#include "sip/sip_call_manager_impl.h"

#include "access/device_permission_manager.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "sip/call_manager/active_call.h"
#include "sip/call_manager/do_not_disturb.h"
#include "sip/call_manager/outgoing_calls.h"
#include "sip/call_manager/sip_registration_gates.h"
#include "sip/desktop/desktop_call_services.h"
#include "sip/sip_ua_helper.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"

#include <QGuiApplication>
#include <QPointer>

#include <utility>

SipCallManagerImpl::SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository,
                                       std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                                       std::shared_ptr<ConfigsRepository> configsRepository,
                                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                                       std::shared_ptr<SipUAHelper> sipUAHelper, Environment environment)
    : sipUAHelper_(std::move(sipUAHelper)), devicePermissionManager_(std::move(devicePermissionManager))
{
    std::shared_ptr<SipCredentialCache> credentialCache =
        environment.credentialCache ? environment.credentialCache : std::make_shared<SipCredentialCache>();
    support_ = std::make_unique<CallManagerSupport>(std::move(environment), std::move(logger), callRepository,
                                                    std::move(contactUtils));
    dnd_ = std::make_unique<DoNotDisturb>(configsRepository, sipUAHelper_);
    gates_ = std::make_unique<SipRegistrationGates>(*support_, std::move(userRepository), configsRepository,
                                                    devicePermissionManager_);
    // The parts' timers are made in this order (the duration, the accept and
    // answer timers, then the registration watchdog): timers due at the same
    // moment run in the order they were made.
    publisher_ = std::make_unique<CallPublisher>(*support_);
    incoming_ = std::make_unique<IncomingCalls>(*support_, sipUAHelper_, *publisher_, *dnd_);
    SipRegistrationKeeper::Hooks hooks;
    hooks.acceptWaiting = [this] { return incoming_->isPendingAccept(); };
    hooks.registrationLost = [this] { resetCallOnRegistrationLoss(); };
    registration_ = std::make_unique<SipRegistrationKeeper>(*support_, sipUAHelper_, callRepository, *gates_, *dnd_,
                                                            std::move(credentialCache), std::move(hooks));
    activeCall_ = std::make_unique<ActiveCall>(*support_, sipUAHelper_, *publisher_, *incoming_, *this);
    outgoing_ = std::make_unique<OutgoingCalls>(*support_, sipUAHelper_, std::move(callRepository),
                                                devicePermissionManager_, *publisher_, *registration_, *activeCall_);
    incoming_->link(*registration_, *outgoing_, *this);
    start();
}

SipCallManagerImpl::SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository,
                                       std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                                       std::shared_ptr<ConfigsRepository> configsRepository,
                                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                                       std::shared_ptr<SipUAHelper> sipUAHelper)
    : SipCallManagerImpl(std::move(userRepository), std::move(callRepository), std::move(contactUtils),
                         std::move(logger), std::move(configsRepository), std::move(devicePermissionManager),
                         std::move(sipUAHelper), Environment())
{
}

std::shared_ptr<SipCallManagerImpl> SipCallManagerImpl::fromRegistry(Injector& i)
{
    Environment env;
    if (i.isRegistered<DesktopCallServices>()) env.desktop = i.getDependency<DesktopCallServices>();
    return std::make_shared<SipCallManagerImpl>(i.getDependency<UserRepository>(), i.getDependency<CallRepository>(),
                                                i.getDependency<ContactUtils>(), i.getLogger(),
                                                i.getDependency<ConfigsRepository>(),
                                                i.getDependency<DevicePermissionManager>(),
                                                i.getDependency<SipUAHelper>(), std::move(env));
}

SipCallManagerImpl::~SipCallManagerImpl()
{
    destroy();
}

// ---- start-up -----------------------------------------------------------------

void SipCallManagerImpl::start()
{
    sipUAHelper_->init();
    if (support_->environment().observeApplicationState && qGuiApp) {
        applicationStateConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                              &SipCallManagerImpl::applicationStateChanged);
    }
    registration_->install();
    installCallListener();
    activeCall_->install();
    incoming_->install();
    registration_->loadCachedCredentials();
    dnd_->start();
    outgoing_->start();
}

void SipCallManagerImpl::installCallListener()
{
    QPointer<SipCallManagerImpl> self(this);
    CallListener call;
    call.onCallConnected = [self](const QString& number, const QString& displayName) {
        if (self) self->onCallConnected(number, displayName);
    };
    call.onCallEnded = [self](CallEndReason reason) {
        if (self) self->onCallEnded(reason);
    };
    sipUAHelper_->setCallListener(std::move(call));
}

void SipCallManagerImpl::applicationStateChanged(Qt::ApplicationState state)
{
    if (support_->destroyed() || state != Qt::ApplicationActive) return;
    registration_->applicationActivated();
    const CallViewState view = publisher_->viewState();
    if (sipUAHelper_->hasCurrentCall() && (view == CallViewState::GO_TO || view == CallViewState::IN_PROGRESS_IN))
        publisher_->tellView();
}

void SipCallManagerImpl::destroy()
{
    if (support_->destroyed()) return;
    support_->markDestroyed();
    if (applicationStateConnection_) disconnect(applicationStateConnection_);
    outgoing_->stop();
    registration_->stop();
    incoming_->stop();
    publisher_->stopDurationTimer();
    sipUAHelper_->dispose();
}

// ---- the start and end of a call ------------------------------------------------

void SipCallManagerImpl::onCallConnected(const QString& number, const QString& displayName)
{
    CallManagerSupport::callFlow(QStringLiteral("callConnected (number=%1) — call is up").arg(number));
    if (outgoing_->endIfPlacedAfterHangUp()) return;
    publisher_->call().state = CallState::OUTGOING_PROGRESS_IN;
    const quint64 generation = publisher_->generation();
    QPointer<SipCallManagerImpl> self(this);
    support_->lookupContact(number, displayName, [self, generation, number](std::optional<BaseContact> contact) {
        // The call ended (or another took its place) during the lookup.
        if (!self || self->support_->destroyed() || generation != self->publisher_->generation() ||
            !self->sipUAHelper_->hasCurrentCall())
            return;
        CallPublisher& publisher = *self->publisher_;
        SipCallModel& call = publisher.call();
        call.phoneNumber = number;
        call.contact = contact;
        call.duration = 0;
        call.hold = false;
        publisher.startDurationTimer();
        publisher.deriveViewState();
        publisher.publish();
        if (DesktopCallServices* desktop = self->support_->desktop()) {
            desktop->cancelIncomingNotification();
            desktop->dismissCard(true);
            desktop->stopRingtone();
        }
    });
}

void SipCallManagerImpl::onCallEnded(CallEndReason reported)
{
    publisher_->stopDurationTimer();
    incoming_->clearPendingAccept();
    const CallEndReason reason = activeCall_->endReason(reported);
    CallManagerSupport::callFlow(QStringLiteral("call ended (reason %1)").arg(int(reason)));
    publisher_->reset();
    publisher_->call().endReason = reason;
    publisher_->publish();
    publisher_->deriveViewState();
    if (const QString text = callEndReasonText(reason); !text.isEmpty()) support_->notice(text);
    publisher_->setHeld(nullptr);
    if (DesktopCallServices* desktop = support_->desktop()) {
        desktop->clearCallWaiting();
        desktop->cancelIncomingNotification();
        desktop->dismissCard(false);
        desktop->stopRingtone();
    }
    outgoing_->callEnded();
}

void SipCallManagerImpl::resetCallOnRegistrationLoss()
{
    if (incoming_->isPendingAccept() || sipUAHelper_->hasCurrentCall()) return;
    // An outgoing call being started is refused or placed by its own answer.
    if (outgoing_->isPending()) return;
    publisher_->reset();
    publisher_->publish();
}

// ---- registration -----------------------------------------------------------------

void SipCallManagerImpl::registerAccount()
{
    registration_->registerAccount();
}

void SipCallManagerImpl::unregister()
{
    registration_->unregister();
}

void SipCallManagerImpl::isRegistered(Answer<bool> answer)
{
    answerWith(answer, sipUAHelper_->isRegistered());
}

void SipCallManagerImpl::setDND(bool value, Answer<bool> answer)
{
    dnd_->set(value);
    answerWith(answer, true);
}

void SipCallManagerImpl::getConnectionStatus(Answer<SipConnectingStatus> answer)
{
    answerWith(answer, registration_->connectionStatus());
}

void SipCallManagerImpl::requestAudioPermission(Answer<bool> answer)
{
    bool granted = false;
    try {
        granted = devicePermissionManager_->requestPermission();
    } catch (...) {
        support_->logError(QStringLiteral("requestAudioPermission"), std::current_exception());
    }
    answerWith(answer, granted);
}

// ---- the call and its views --------------------------------------------------------

void SipCallManagerImpl::getCurrentCall(Answer<SipCallModelRef> answer)
{
    answerWith(answer, SipCallModelRef(publisher_->callModel()));
}

void SipCallManagerImpl::setViewCallAction(ViewAction action)
{
    publisher_->setViewCallAction(std::move(action), sipUAHelper_->hasCurrentCall());
}

void SipCallManagerImpl::setReturnCallAction(ViewAction action)
{
    publisher_->setReturnCallAction(std::move(action), sipUAHelper_->hasCurrentCall());
}

bool SipCallManagerImpl::isPendingOutgoing() const
{
    return outgoing_->isPending();
}

void SipCallManagerImpl::startCall(const QString& number, Answer<bool> answer)
{
    outgoing_->startCall(number, std::move(answer));
}

void SipCallManagerImpl::lookupContact(const QString& number, const QString& fallbackName,
                                       std::function<void(std::optional<BaseContact>)> done)
{
    support_->lookupContact(number, fallbackName, std::move(done));
}

BaseContact SipCallManagerImpl::builtContact(const QString& number, const QString& name)
{
    return CallManagerSupport::builtContact(number, name);
}

// ---- call controls -------------------------------------------------------------------

void SipCallManagerImpl::pickUpCall(Done done)
{
    incoming_->pickUp(std::move(done));
}

void SipCallManagerImpl::handUpCall(bool /*hard*/, Done done)
{
    if (DesktopCallServices* desktop = support_->desktop()) desktop->stopRingtone();
    try {
        if (sipUAHelper_->hasCurrentCall()) {
            sipUAHelper_->hangUp(SipUAHelper::kDecline);
        } else if (outgoing_->isPending() || incoming_->isPendingAccept() ||
                   publisher_->call().state != CallState::NONE) {
            // No SIP call yet (being placed, or an accept waiting for its
            // INVITE): drop it now, so nothing is dialled or answered later.
            CallManagerSupport::callFlow(QStringLiteral("hang-up without a SIP call — pending call dropped"));
            outgoing_->dropPending();
            incoming_->clearPendingAccept();
            publisher_->stopDurationTimer();
            publisher_->reset();
            publisher_->publish();
            publisher_->deriveViewState();
        }
    } catch (...) {
        support_->logError(QStringLiteral("handUpCall"), std::current_exception());
    }
    answerWith(done);
}

void SipCallManagerImpl::holdAction(Answer<bool> answer)
{
    activeCall_->holdAction(std::move(answer));
}

void SipCallManagerImpl::muteAction(Answer<bool> answer)
{
    activeCall_->muteAction(std::move(answer));
}

void SipCallManagerImpl::enableSpeaker(Answer<bool> answer)
{
    activeCall_->enableSpeaker(std::move(answer));
}

void SipCallManagerImpl::setBluetooth(Answer<int> answer)
{
    activeCall_->setBluetooth(std::move(answer));
}

void SipCallManagerImpl::sendTone(const QString& tone, Answer<QString> answer)
{
    activeCall_->sendTone(tone, std::move(answer));
}

void SipCallManagerImpl::transfer(const QString& target, Done done)
{
    activeCall_->transfer(target, std::move(done));
}

void SipCallManagerImpl::connectingWaiting(const QString& /*ignored*/, Done done)
{
    activeCall_->connectingWaiting(std::move(done));
}

void SipCallManagerImpl::returnToCall(Done done)
{
    activeCall_->connectingWaiting(std::move(done));
}

void SipCallManagerImpl::callInProgressOut(Done done)
{
    activeCall_->callInProgressOut(std::move(done));
}

void SipCallManagerImpl::inCallPage()
{
    activeCall_->setInsideCallPage(true);
}

void SipCallManagerImpl::outCallPage()
{
    activeCall_->setInsideCallPage(false);
}
