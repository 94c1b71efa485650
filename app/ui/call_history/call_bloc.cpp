#include "ui/call_history/call_bloc.h"

#include "access/access_manager.h"
#include "domain/repository/call_repository.h"

CallBloC::CallBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                   std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                   std::shared_ptr<ConfigsRepository> configsRepository,
                   std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers)
    : PagedListBloC<Call, CallItem>(logger), calls_(callRepository), access_(std::move(accessManager)),
      starter_(CallStartRules::recents(), std::move(configsRepository), callRepository, std::move(disaCallManager),
               std::move(permissionManager), logger, *this, std::move(timers))
{
}

void CallBloC::init()
{
    setTerms(calls_->lastCallTerms());
    getCalls();
}

void CallBloC::fetch(const QString& terms, ListAnswer answer, bool isPaginate, bool refresh)
{
    calls_->getCalls(terms, std::move(answer), isPaginate, refresh);
}

bool CallBloC::hasListAccess() const
{
    return access_->hasCallAccess();
}

CallItem CallBloC::makeItem(const Call& call, int index) const
{
    return CallItem{call, index, false};
}

QString CallBloC::getPhoneNumber(const CallItem& item)
{
    try {
        return item.call.referencePhoneNumber().value_or(QString());
    } catch (...) {
        return QString();
    }
}

void CallBloC::changeTab(int index)
{
    sinkAdd(currentTab_, index);
}

void CallBloC::afterBlockChange(Result<bool> answer, std::function<void(bool)> done)
{
    if (answer.isSuccess()) {
        refreshCalls();
        if (done) done(answer.value());
        return;
    }
    onError(answer.getError());
    if (done) done(false);
}

void CallBloC::blockNumber(const QString& number, const QString& description, std::function<void(bool)> done)
{
    std::weak_ptr<char> alive = alive_;
    try {
        calls_->blockNumber(number, description, [this, alive, done](Result<bool> answer) {
            if (alive.lock()) afterBlockChange(std::move(answer), done);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        if (done) done(false);
    }
}

void CallBloC::unblockNumber(const QString& callBlockUuid, std::function<void(bool)> done)
{
    std::weak_ptr<char> alive = alive_;
    try {
        calls_->unblockNumber(callBlockUuid, [this, alive, done](Result<bool> answer) {
            if (alive.lock()) afterBlockChange(std::move(answer), done);
        });
    } catch (...) {
        internalError(AppError::current().describe());
        if (done) done(false);
    }
}

void CallBloC::disposeOwn()
{
    alive_.reset();
    currentTab_.close();
    starter_.dispose();
}
