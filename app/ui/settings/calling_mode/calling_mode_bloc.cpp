/*
 * Switches between VoIP and cellular calling so that one mode is stored as off before the other is
 * stored as on, and publishes the outcome to the views. A switch checks its conditions, writes the
 * configuration, registers or unregisters the SIP account where needed and then updates the
 * subjects. Refused changes go through refuse(), which sends a message and publishes the stored
 * state again. Repository answers arrive in callbacks that hold a weak copy of `alive_` and test
 * it before they use the controller's state.
 */
#include "ui/settings/calling_mode/calling_mode_bloc.h"

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"
#include "utils/logger.h"

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The controller was disposed or destroyed while an answer was on its way.
bool gone(const std::weak_ptr<bool>& alive)
{
    // The callbacks capture a raw `this`, which the weak flag does not keep alive, so this test
    // has to come before members are used. An expired flag means the owner is gone; a false one
    // means it was disposed.
    const std::shared_ptr<bool> flag = alive.lock();
    return !flag || !*flag;
}

void finish(const std::function<void()>& done)
{
    // Callers may pass no callback, and calling an empty std::function would throw.
    if (done) done();
}

}  // namespace

// Construction only stores the services. The subjects get their values from the get, load and
// switch methods.
CallingModeBloC::CallingModeBloC(std::shared_ptr<ConfigsRepository> configs, std::shared_ptr<Logger> logger,
                                 std::shared_ptr<CallRepository> callRepository,
                                 std::shared_ptr<AccessManager> access, std::shared_ptr<SipCallManager> callManager)
    : configs_(std::move(configs)),
      logger_(std::move(logger)),
      callRepository_(std::move(callRepository)),
      access_(std::move(access)),
      callManager_(std::move(callManager))
{
}

CallingModeBloC::~CallingModeBloC()
{
    *alive_ = false;
}

bool CallingModeBloC::hasCallAccess() const
{
    return access_->hasCallAccess();
}

CallingModeBloC::ConfigRef CallingModeBloC::businessNumber() const
{
    // Null means that no configuration has been published yet, which loadNumberConfig() relies on.
    return businessNumber_.hasValue() ? businessNumber_.value() : nullptr;
}

bool CallingModeBloC::current(const BehaviorSubject<bool>& subject) const
{
    // A subject without a value counts as off.
    return subject.hasValue() && subject.value();
}

void CallingModeBloC::getSIPValue()
{
    // Both switches are derived from the one stored call mode, so a mode that is neither of the
    // two shows both as off.
    sinkAdd(voip_, configs_->getCallMode() == ConfigsRepository::kCallModeVoip);
}

void CallingModeBloC::getDISAValue()
{
    sinkAdd(cellular_, configs_->getCallMode() == ConfigsRepository::kCallModeCellular);
}

void CallingModeBloC::publishSwitches()
{
    getSIPValue();
    getDISAValue();
}

void CallingModeBloC::getExtInfo()
{
    std::weak_ptr<bool> alive = alive_;
    callRepository_->myExtension([this, alive](const std::optional<Extension>& extension) {
        if (gone(alive) || !extension) return;
        // Extension 101 with the description Front desk is published as "101 - Front desk".
        // Without an extension the last published text stays.
        sinkAdd(extension_, extension->extension + QStringLiteral(" - ") + extension->description);
    });
}

void CallingModeBloC::myPhoneNumberConfiguration()
{
    try {
        const Result<std::optional<SimPhoneNumber>> stored = callRepository_->getSimPhoneNumber();
        // A success without a number is published too, and verifyIfExistMyPhoneNumber() treats it
        // as missing.
        if (stored.isSuccess()) sinkAdd(simPhoneNumber_, stored.value());
        else onError(stored.getError());
    } catch (...) {
        logger_->error(QStringLiteral("[CallingMode] mobile number: ") + AppError::current().describe());
        onError(AppError::current());
    }
}

void CallingModeBloC::checkPermissions()
{
    access_->determinateAppAccess();
}

void CallingModeBloC::loadBusinessNumberConfig(std::function<void()> done)
{
    setIsLoading(true);
    std::weak_ptr<bool> alive = alive_;
    callRepository_->getVoiceDestinations([this, alive, done](Result<QList<Destination>> destinations) {
        // `done` runs even when the controller is gone, so whoever waits for the load is still
        // told that it ended.
        if (gone(alive)) return finish(done);
        try {
            if (destinations.isError()) {
                onError(destinations.getError());
            } else {
                const Result<std::optional<Destination>> stored = callRepository_->getDestinationSettings();
                if (stored.isSuccess()) {
                    // Each load publishes a new config object, with the selection left empty when
                    // no destination is stored.
                    auto config = std::make_shared<BusinessNumberConfig>();
                    config->destinations = destinations.value();
                    if (stored.value()) config->selectedNumber = stored.value()->destinationNumber;
                    sinkAdd(businessNumber_, config);
                }
            }
        } catch (...) {
            logger_->error(QStringLiteral("[CallingMode] business number: ") + AppError::current().describe());
            sinkAdd(errorMessageStream(), std::optional<QString>(strings().internalServerError()));
        }
        setIsLoading(false);
        finish(done);
    });
}

void CallingModeBloC::loadNumberConfig()
{
    try {
        const ConfigRef config = businessNumber();
        const Result<std::optional<Destination>> stored = callRepository_->getDestinationSettings();
        // Only the selection is refreshed here, so there is nothing to update until the
        // destinations have been loaded.
        if (!config || stored.isError()) return;
        // This changes the shared object in place, so holders of the same pointer see the new
        // number even before it is published again.
        config->selectedNumber = stored.value() ? std::optional<QString>(stored.value()->destinationNumber)
                                                : std::nullopt;
        sinkAdd(businessNumber_, config);
    } catch (...) {
        logger_->error(QStringLiteral("[CallingMode] default number: ") + AppError::current().describe());
    }
}

bool CallingModeBloC::verifyIfExistMyPhoneNumber()
{
    // This reads the published number, not the repository, so myPhoneNumberConfiguration() has to
    // run first. A number made only of spaces counts as missing, and a failed check also refuses
    // the switch.
    const bool stored = simPhoneNumber_.hasValue() && simPhoneNumber_.value() &&
                        !simPhoneNumber_.value()->phoneNumber.trimmed().isEmpty();
    if (!stored) refuse(strings().mobileNumberRequiredForCellular());
    return stored;
}

void CallingModeBloC::refuse(const QString& message)
{
    sinkAdd(errorMessageStream(), std::optional<QString>(message));
    // The switch the user moved goes back to what is stored.
    publishSwitches();
}

void CallingModeBloC::noExtension()
{
    logger_->error(QStringLiteral("No extension for user"));
    refuse(strings().noExtensionForUser());
}

void CallingModeBloC::announceMode()
{
    // Views that show the mode (the registration chip) read it again.
    configs_->loadCallMode();
}

void CallingModeBloC::activeVoIPCall(bool value, std::function<void()> done)
{
    try {
        // Switching off completes before this method returns. Switching on hands `done` to the
        // extension request, whose answer runs it.
        if (!value) {
            switchVoipOff();
            return finish(done);
        }
        switchVoipOn(std::move(done));
    } catch (...) {
        logger_->error(QStringLiteral("[CallingMode] VoIP switch: ") + AppError::current().describe());
        setIsLoading(false);
        refuse(strings().internalServerError());
        finish(done);
    }
}

void CallingModeBloC::switchVoipOff()
{
    const bool stored = configs_->setSIPCallConfig(false);
    callManager_->unregister();
    if (stored) sinkAdd(voip_, false);
    else refuse(strings().settingNotSaved());
    announceMode();
}

void CallingModeBloC::switchVoipOn(std::function<void()> done)
{
    setIsLoading(true);
    std::weak_ptr<bool> alive = alive_;
    callRepository_->myExtension([this, alive, done](const std::optional<Extension>& extension) {
        if (gone(alive)) return finish(done);
        // The answer may arrive after activeVoIPCall() has returned, when its catch no longer
        // applies, so the callback handles its own exceptions.
        try {
            if (!extension) {
                noExtension();
            } else {
                // The stored flag is checked as well as the published one, because the subject may
                // have no value yet.
                const bool leavingCellular = current(cellular_) || configs_->getDISACallConfig();
                bool cellularOff = true;
                if (leavingCellular) {
                    cellularOff = configs_->setDISACallConfig(false);
                    configs_->setPlayConfirmation(false);
                }
                // If cellular could not be stored as off, the short circuit skips the VoIP write,
                // so VoIP is not switched on beside it. The account is registered only after both
                // steps have succeeded.
                const bool voipOn = cellularOff && configs_->setSIPCallConfig(true);
                if (voipOn) {
                    callManager_->registerAccount();
                    sinkAdd(voip_, true);
                    sinkAdd(cellular_, false);
                } else {
                    refuse(strings().settingNotSaved());
                }
                announceMode();
            }
        } catch (...) {
            logger_->error(QStringLiteral("[CallingMode] VoIP switch: ") + AppError::current().describe());
            refuse(strings().internalServerError());
        }
        setIsLoading(false);
        finish(done);
    });
}

void CallingModeBloC::activeCellularCall(bool value, std::function<void()> done)
{
    try {
        if (value) {
            if (!verifyIfExistMyPhoneNumber()) return finish(done);
            // Reading through the optional depends on the check above, which has established that
            // a number is published.
            if (!simPhoneNumber_.value()->verification) {
                refuse(strings().mobileNumberNotVerifiedForCellular());
                return finish(done);
            }
            setIsLoading(true);
            std::weak_ptr<bool> alive = alive_;
            callRepository_->myExtension([this, alive, done](const std::optional<Extension>& extension) {
                if (gone(alive)) return finish(done);
                if (!extension) {
                    noExtension();
                    setIsLoading(false);
                    return finish(done);
                }
                switchCellular(true, done);
            });
            return;
        }
        // Switching off needs neither a verified number nor an extension, so it skips those
        // checks.
        setIsLoading(true);
        switchCellular(false, std::move(done));
    } catch (...) {
        logger_->error(QStringLiteral("[CallingMode] cellular switch: ") + AppError::current().describe());
        setIsLoading(false);
        refuse(strings().internalServerError());
        finish(done);
    }
}

void CallingModeBloC::switchCellular(bool value, std::function<void()> done)
{
    // The caller has already turned loading on. Each exit below goes through `end`, which turns it
    // off and reports completion.
    auto end = [this, done] {
        setIsLoading(false);
        finish(done);
    };
    try {
        // The setup comes before the mode flags are written, so an error here leaves them as they
        // were.
        const Result<bool> setup = configs_->setCallCellularSetup();
        if (setup.isError()) {
            logger_->error(QStringLiteral("[CallingMode] cellular setup: ") + setup.getError().describe());
            refuse(strings().internalServerError());
            return end();
        }
        // VoIP is dealt with before the cellular flag is written, so a failed write returns with
        // cellular still unchanged. The account is unregistered only once VoIP is stored as off.
        if (value && (current(voip_) || configs_->getSIPCallConfig())) {
            if (!configs_->setSIPCallConfig(false)) {
                // VoIP stays on: cellular is not switched on beside it.
                refuse(strings().settingNotSaved());
                return end();
            }
            callManager_->unregister();
            sinkAdd(voip_, false);
        }
        const bool stored = configs_->setDISACallConfig(value);
        configs_->setPlayConfirmation(value);
        announceMode();
        if (!stored) {
            refuse(strings().settingNotSaved());
            return end();
        }
        std::weak_ptr<bool> alive = alive_;
        // The mode is already stored, but the switch is published only when this request is
        // answered. An error answer also calls back, so a failed number lookup does not undo the
        // change.
        createQuorvixContact([this, alive, value, end] {
            if (gone(alive)) return end();
            sinkAdd(cellular_, value);
            end();
        });
    } catch (...) {
        logger_->error(QStringLiteral("[CallingMode] cellular switch: ") + AppError::current().describe());
        refuse(strings().internalServerError());
        end();
    }
}

void CallingModeBloC::createQuorvixContact(std::function<void()> done)
{
    std::weak_ptr<bool> alive = alive_;
    callRepository_->getQuorvixCallerNumber(
        [this, alive, done](Result<std::optional<QString>> answer) {
            // Testing gone() first keeps `logger_` from being read on a destroyed controller. The
            // error is only logged, and `done` runs either way.
            if (!gone(alive) && answer.isError())
                logger_->error(QStringLiteral("[CallingMode] access number: ") + answer.getError().describe());
            finish(done);
        },
        false);
}

// Clearing the flag first makes gone() true before the subjects close, so a late answer does not
// publish a mode, number or extension to a closed one.
void CallingModeBloC::dispose()
{
    *alive_ = false;
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
    voip_.close();
    cellular_.close();
    extension_.close();
    businessNumber_.close();
    simPhoneNumber_.close();
}
