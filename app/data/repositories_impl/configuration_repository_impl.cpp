/*
 * Stores and reads the app's settings through the configuration DAO, turning most storage errors
 * into a logged false. The two call switches are combined into one call mode, which a registered
 * listener receives when asked for. Changing do-not-disturb also reads that mode, to decide
 * whether the call repository or the SIP manager has a follow-up step to run. A separate path
 * compares the running version with the server's minimum, and the first minimum received is kept
 * in memory so that later checks answer false.
 */
#include "data/repositories_impl/configuration_repository_impl.h"

#include "data/api/settings_api.h"
#include "data/dao/base_dao.h"
#include "data/dao/call_dao.h"
#include "data/dao/configuration_dao.h"
#include "data/network/network_status_handler.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "sip/sip_call_manager.h"

#include <stdexcept>

namespace {

// The registered service, or null where this build registers none.
template <class T>
std::shared_ptr<T> fromRegistry()
{
    Injector* injector = Injector::instance();
    return injector ? injector->getOptionalDependency<T>() : nullptr;
}

} // namespace

// The two lookups are only stored here, not run, so construction does not need the call repository
// or the SIP manager to be registered yet.
ConfigurationRepositoryImpl::ConfigurationRepositoryImpl(
    std::shared_ptr<ConfigurationDao> configurationDao, std::shared_ptr<CallDao> callDao,
    std::shared_ptr<BaseDAO> baseDao, std::shared_ptr<SettingsApi> settingsApi, std::shared_ptr<Logger> logger,
    std::shared_ptr<NetworkStatusHandler> networkStatus, CallRepositoryLookup callRepository,
    SipCallManagerLookup sipCallManager)
    : dao_(std::move(configurationDao)),
      callDao_(std::move(callDao)),
      baseDao_(std::move(baseDao)),
      settingsApi_(std::move(settingsApi)),
      logger_(std::move(logger)),
      networkStatus_(std::move(networkStatus)),
      callRepository_(callRepository ? std::move(callRepository) : CallRepositoryLookup(&fromRegistry<CallRepository>)),
      sipCallManager_(sipCallManager ? std::move(sipCallManager)
                                     : SipCallManagerLookup(&fromRegistry<SipCallManager>))
{
}

std::shared_ptr<Logger> ConfigurationRepositoryImpl::errorLogger() const
{
    return logger_ ? logger_ : BaseRepository::errorLogger();
}

// A false from a getter can mean either a stored "off" or a failed read; only the log tells them
// apart.
template <class Body>
bool ConfigurationRepositoryImpl::guarded(Body&& body)
{
    try {
        return body();
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}

bool ConfigurationRepositoryImpl::getDISACallConfig()
{
    return guarded([this] { return dao_->getDISACallConfig(); });
}

bool ConfigurationRepositoryImpl::setDISACallConfig(bool on)
{
    return guarded([this, on] { return dao_->setDISACall(on); });
}

bool ConfigurationRepositoryImpl::getSIPCallConfig()
{
    return guarded([this] { return dao_->getSIPCallConfig(); });
}

bool ConfigurationRepositoryImpl::setSIPCallConfig(bool on)
{
    return guarded([this, on] { return dao_->setSIPCall(on); });
}

// Each switch is read through its guarded getter, so one that cannot be read counts as off and the
// mode is still computed.
int ConfigurationRepositoryImpl::getCallMode()
{
    const bool cellular = getDISACallConfig();
    return callModeOf(getSIPCallConfig(), cellular);
}

// The switch setters above do not call the listener, so a changed mode reaches it only through
// this method.
void ConfigurationRepositoryImpl::loadCallMode()
{
    const int mode = getCallMode();
    if (callModeListener_) callModeListener_(mode);
}

// There is one listener at a time: a new one replaces the old, and an empty one ends the
// notifications.
void ConfigurationRepositoryImpl::setCallModeListener(CallModeListener listener)
{
    callModeListener_ = std::move(listener);
}

ConfigsRepository::CallModeListener ConfigurationRepositoryImpl::callModeListener() const
{
    return callModeListener_;
}

bool ConfigurationRepositoryImpl::getNoDisturb()
{
    return guarded([this] { return dao_->getNoDisturbValue(); });
}

// Returns the requested value on success and its opposite on failure. If setting true throws at
// any step, false is written back and returned; the opposite is derived from the argument, not
// from a value read beforehand.
bool ConfigurationRepositoryImpl::setNoDisturb(bool on)
{
    try {
        // A refused write becomes an exception so that it takes the same rollback path as a DAO
        // error.
        if (!dao_->setNoDisturbValue(on)) throw std::runtime_error("do-not-disturb could not be stored");
        // The switches are read straight from the DAO, not through getCallMode(), whose guarded
        // reads would hide an error from the rollback below.
        const bool voipSwitch = dao_->getSIPCallConfig();
        const int mode = callModeOf(voipSwitch, dao_->getDISACallConfig());
        const bool voip = mode == kCallModeVoip;
        const bool cellular = mode == kCallModeCellular;
        const std::shared_ptr<CallRepository> calls = cellular ? callRepository_() : nullptr;
        if (calls) {
            const Result<std::optional<SimPhoneNumber>> sim = calls->getSimPhoneNumber();
            // The extension is requested only for a stored, non-empty SIM number, and the answer
            // itself is discarded.
            if (sim.isSuccess() && sim.value() && !sim.value()->phoneNumber.isEmpty())
                calls->myExtension([](const std::optional<Extension>&) {});
        }
        // Registration matters only when do-not-disturb is switched off in VoIP mode; otherwise
        // the manager is not even looked up.
        const std::shared_ptr<SipCallManager> sip = voip && !on ? sipCallManager_() : nullptr;
        if (sip) {
            // The callback holds the manager weakly, so a pending answer does not keep it alive
            // and does nothing once it is gone.
            std::weak_ptr<SipCallManager> weak = sip;
            sip->isRegistered([weak](bool registered) {
                if (registered) return;
                if (const auto manager = weak.lock()) manager->registerAccount();
            });
        }
        return on;
    } catch (...) {
        logException(AppError::current());
        // The rollback has its own try because it can fail as well; that error is logged and the
        // opposite value is still returned.
        try {
            dao_->setNoDisturbValue(!on);
        } catch (...) {
            logException(AppError::current());
        }
        return !on;
    }
}

bool ConfigurationRepositoryImpl::getRealDND()
{
    return guarded([this] { return dao_->getRealDND(); });
}

bool ConfigurationRepositoryImpl::setRealDND(bool on)
{
    return guarded([this, on] { return dao_->setRealDND(on); });
}

bool ConfigurationRepositoryImpl::getNotificationSMS()
{
    return guarded([this] { return dao_->getNotificationSMS(); });
}

bool ConfigurationRepositoryImpl::setNotificationSMS(bool on)
{
    return guarded([this, on] { return dao_->setNotificationSMS(on); });
}

bool ConfigurationRepositoryImpl::getPlayConfirmationConfig()
{
    return guarded([this] { return dao_->getPlayConfirmationValue(); });
}

bool ConfigurationRepositoryImpl::setPlayConfirmation(bool on)
{
    return guarded([this, on] { return dao_->setPlayConfirmation(on); });
}

Result<bool> ConfigurationRepositoryImpl::setCallCellularSetup()
{
    return Result<bool>::success(true);
}

// Unlike the guarded reads, a failure here answers true, so an unreadable flag is treated as a new
// installation.
bool ConfigurationRepositoryImpl::initialInstallation()
{
    try {
        return dao_->isNewInstallation();
    } catch (...) {
        logException(AppError::current());
        return true;
    }
}

// Errors are not caught here: both a refused write and a DAO exception reach the caller.
void ConfigurationRepositoryImpl::setFinishInitialConfiguration()
{
    if (!dao_->setFirstConfigurationFinish()) throw std::runtime_error("the first-run flag could not be stored");
}

void ConfigurationRepositoryImpl::saveContactAction(const QString& contactIdOrNumber)
{
    if (!callDao_) throw std::runtime_error("no call cache");
    callDao_->registerContactAction(contactIdOrNumber);
}

bool ConfigurationRepositoryImpl::removeDB()
{
    return baseDao_->initDeleteDb();
}

std::optional<QList<qulonglong>> ConfigurationRepositoryImpl::versionComponents(const QString& version)
{
    const QString text = version.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QList<qulonglong> components;
    for (const QString& part : text.split(QLatin1Char('.'))) {
        bool ok = false;
        // Digits only: no sign, no spaces inside.
        for (const QChar c : part)
            if (!c.isDigit() || c.unicode() > 0x7f) return std::nullopt;
        // Conversion fails for an empty part, as in "1..2", and for a number too large for 64
        // bits; either rejects the whole version.
        const qulonglong value = part.toULongLong(&ok);
        if (!ok) return std::nullopt;
        components << value;
    }
    return components;
}

bool ConfigurationRepositoryImpl::isBelow(const QString& current, const QString& minimum)
{
    const auto a = versionComponents(current);
    const auto b = versionComponents(minimum);
    if (!a || !b) return false;
    const qsizetype n = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < a->size() ? a->at(i) : 0;
        const qulonglong y = i < b->size() ? b->at(i) : 0;
        // The first difference decides, numerically: 1.9 against 1.10 compares 9 with 10 and is
        // below. 1.2 against 1.2.0 finds no difference and is not.
        if (x != y) return x < y;
    }
    return false;
}

void ConfigurationRepositoryImpl::verifyAppUpdate(const QString& currentVersion, std::function<void(Result<bool>)> done)
{
    // Once a minimum has been received, no further request is sent and the answer is false. Being
    // offline or getting an error leaves it unset, so a later call asks again.
    if (minAppVersion_) {
        done(Result<bool>::success(false));
        return;
    }
    try {
        if (!networkStatus_ || !networkStatus_->isOnline()) {
            done(Result<bool>::success(false));
            return;
        }
        // A repository lives as long as the process.
        settingsApi_->getMinAppVersion(
            [this, currentVersion, done](const QString& minimum) {
                // Must be read before the assignment below. When two requests overlap, only the
                // first answer can report true; the second finds the minimum already set.
                const bool firstAnswer = !minAppVersion_;
                minAppVersion_ = minimum;
                done(Result<bool>::success(firstAnswer && isBelow(currentVersion, minimum)));
            },
            [this, done](const AppError& error) { done(failure<bool>(error)); });
    } catch (...) {
        done(failure<bool>(AppError::current()));
    }
}
