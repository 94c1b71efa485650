#include "ui/contacts/number_info_bloc.h"

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/contact_history_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

NumberInfoBloC::NumberInfoBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                               std::shared_ptr<AccessManager> accessManager,
                               std::shared_ptr<ContactHistoryRepository> historyRepository,
                               std::shared_ptr<ConfigsRepository> configsRepository,
                               std::shared_ptr<DisaCallManager> disaCallManager,
                               std::shared_ptr<DevicePermissionManager> permissionManager,
                               CallStarter::TimerFactory timers)
    : callRepository_(std::move(callRepository)),
      logger_(std::move(logger)),
      accessManager_(std::move(accessManager)),
      historyRepository_(std::move(historyRepository)),
      configsRepository_(std::move(configsRepository)),
      permissionManager_(permissionManager),
      starter_(CallStartRules::numberHistory(), configsRepository_, callRepository_, std::move(disaCallManager),
               std::move(permissionManager), logger_, *this, std::move(timers))
{
}

void NumberInfoBloC::unexpected(const QString& where)
{
    QString what = QStringLiteral("unknown error");
    try {
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logger_->log(QStringLiteral("NumberInfoBloC %1: %2").arg(where, what));
    onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

void NumberInfoBloC::checkPermissions()
{
    try {
        accessManager_->determinateAppAccess();
    } catch (...) {
        unexpected(QStringLiteral("checkPermissions"));
    }
}

void NumberInfoBloC::getHistory(const QString& number, bool isRefresh)
{
    const quint64 load = ++load_;
    if (!accessManager_->hasTextingAccess()) {
        sinkAdd(history_, QList<HistoryUIModel>());
        setIsLoading(false);
        return;
    }
    if (!isRefresh) setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    auto answered = [this, alive, load](Result<ContactHistoryRepository::History> result) {
        if (alive.expired() || load != load_) return;
        try {
            if (result.isSuccess()) {
                QList<HistoryUIModel> rows;
                const auto& entries = result.value();
                rows.reserve(entries.size());
                for (const auto& entry : entries) {
                    if (!entry) continue;
                    rows.append(HistoryUIModel{entry, int(rows.size()), false});
                }
                sinkAdd(history_, rows);
            } else {
                onError(result.getError());
            }
        } catch (...) {
            unexpected(QStringLiteral("getHistory"));
        }
        setIsLoading(false);
    };
    try {
        historyRepository_->getContactHistory(number, answered);
    } catch (...) {
        unexpected(QStringLiteral("getHistory"));
        setIsLoading(false);
    }
}

void NumberInfoBloC::selectHistoryItem(int index)
{
    if (!history_.hasValue()) return;
    QList<HistoryUIModel> rows = history_.value();
    HistoryUIModel::select(rows, index);
    sinkAdd(history_, rows);
}

void NumberInfoBloC::blockPhoneNumber(const QString& number, const QString& description)
{
    setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    try {
        callRepository_->blockNumber(number, description, [this, alive](Result<bool> result) {
            if (alive.expired()) return;
            if (result.isSuccess()) sinkAdd(blocked_, result.value());
            else onError(result.getError());
            setIsLoading(false);
        });
    } catch (...) {
        unexpected(QStringLiteral("blockPhoneNumber"));
        setIsLoading(false);
    }
}

void NumberInfoBloC::unBlockPhoneNumber(const QString& callBlockUuid)
{
    // A rule without a uuid cannot be removed: nothing is sent.
    if (callBlockUuid.isEmpty()) return;
    setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    try {
        callRepository_->unblockNumber(callBlockUuid, [this, alive](Result<bool> result) {
            if (alive.expired()) return;
            if (result.isSuccess()) sinkAdd(unblocked_, result.value());
            else onError(result.getError());
            setIsLoading(false);
        });
    } catch (...) {
        unexpected(QStringLiteral("unBlockPhoneNumber"));
        setIsLoading(false);
    }
}

bool NumberInfoBloC::requestCallPermission()
{
    return permissionManager_->requestPermission();
}

void NumberInfoBloC::dispose()
{
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
    history_.close();
    blocked_.close();
    unblocked_.close();
    starter_.dispose();
}
