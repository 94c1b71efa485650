#pragma once

#include "domain/repository/call_repository.h"
#include "ui/base/list_view/paged_list_bloc.h"
#include "ui/call_start/call_starter.h"

#include <functional>
#include <memory>

class AccessManager;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;

// The number of a row of either list: the call's other party, the
// voicemail's caller ("" when absent).
inline QString callHistoryNumber(const Call& call)
{
    return call.referencePhoneNumber().value_or(QString());
}

inline QString callHistoryNumber(const VoiceMailModel& voiceMail)
{
    return voiceMail.callerIdNumber.value_or(QString());
}

// What the controllers of the recents and voicemail lists share: the paged,
// searchable list (PagedListBloC) of one of the call repository's lists,
// blocking and unblocking numbers (the list reloads after a change) and the
// call start of the page (CallStarter, with the list's own rules).
template <class Model, class Item>
class CallHistoryListBloC : public PagedListBloC<Model, Item> {
public:
    void refreshCalls(std::function<void()> done = nullptr) { this->refreshList(std::move(done)); }
    BehaviorSubject<QList<Item>>& callsStream() { return this->itemsStream(); }

    // Blocks the number; `done` gets true when the block was made, then the
    // list reloads.
    void blockNumber(const QString& number, const QString& description, std::function<void(bool)> done)
    {
        std::weak_ptr<char> alive = alive_;
        try {
            calls_->blockNumber(number, description, [this, alive, number, done](Result<bool> answer) {
                if (!alive.lock()) return;
                // The rows of the number show it blocked at once; the reload
                // that follows brings the service's rule (and its uuid).
                if (answer.isSuccess() && answer.value()) {
                    this->changeModels([&number](Model& entry) {
                        if (numberOf(entry) != number || entry.callBlock) return false;
                        BlockNumber block;
                        block.callBlockNumber = number;
                        block.callBlockEnabled = true;
                        entry.callBlock = block;
                        return true;
                    });
                }
                afterBlockChange(std::move(answer), done);
            });
        } catch (...) {
            this->internalError(AppError::current().describe());
            if (done) done(false);
        }
    }

    void unblockNumber(const QString& callBlockUuid, std::function<void(bool)> done)
    {
        std::weak_ptr<char> alive = alive_;
        try {
            calls_->unblockNumber(callBlockUuid, [this, alive, callBlockUuid, done](Result<bool> answer) {
                if (!alive.lock()) return;
                if (answer.isSuccess() && answer.value()) {
                    this->changeModels([&callBlockUuid](Model& entry) {
                        if (!entry.callBlock || entry.callBlock->callBlockUuid != callBlockUuid) return false;
                        entry.callBlock.reset();
                        return true;
                    });
                }
                afterBlockChange(std::move(answer), done);
            });
        } catch (...) {
            this->internalError(AppError::current().describe());
            if (done) done(false);
        }
    }

    // Starting a call from a row.
    CallStarter& callStarter() { return starter_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }

    AccessManager& access() const { return *access_; }

protected:
    CallHistoryListBloC(CallStartRules rules, std::shared_ptr<CallRepository> callRepository,
                        std::shared_ptr<Logger> logger, std::shared_ptr<DisaCallManager> disaCallManager,
                        std::shared_ptr<AccessManager> accessManager, std::shared_ptr<ConfigsRepository> configsRepository,
                        std::shared_ptr<DevicePermissionManager> permissionManager, CallStarter::TimerFactory timers)
        : PagedListBloC<Model, Item>(logger), calls_(callRepository), access_(std::move(accessManager)),
          starter_(std::move(rules), std::move(configsRepository), callRepository, std::move(disaCallManager),
                   std::move(permissionManager), logger, *this, std::move(timers))
    {
    }

    CallRepository& callRepository() const { return *calls_; }
    // The number a row of `entry` blocks and calls ("" when absent).
    static QString numberOf(const Model& entry) { return callHistoryNumber(entry); }

    // A subclass with subjects of its own closes them, then calls this.
    void disposeOwn() override
    {
        alive_.reset();
        starter_.dispose();
    }

private:
    void afterBlockChange(Result<bool> answer, std::function<void(bool)> done)
    {
        if (answer.isSuccess()) {
            refreshCalls();
            if (done) done(answer.value());
            return;
        }
        this->onError(answer.getError());
        if (done) done(false);
    }

    std::shared_ptr<CallRepository> calls_;
    std::shared_ptr<AccessManager> access_;
    CallStarter starter_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
