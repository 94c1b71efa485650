/*
 * Fetches the contacts page's lists, filters the extensions and device contacts in memory and
 * publishes the results on subjects. A business load takes a generation number and raises a
 * running count; its answer touches the rows only while that number is still current, but lowers
 * the count either way. A failure goes to businessFailed, which may arm a restart through the same
 * load path. Load answers hold a weak copy of lifetime_ and stop once it has expired, since their
 * captured this would then dangle.
 */
#include "ui/contacts/call_contacts_bloc.h"

#include "access/device_permission_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/quorvix_contact_repository.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"

#include <cstdio>

namespace {

void trace(const QString& line)
{
    std::fprintf(stdout, "CallContactsBloC: %s\n", qPrintable(line));
}

}  // namespace

// callRepository, permissionManager and logger are copied, not moved, into their members because
// starter_, initialised after them, takes them too; a moved shared_ptr would reach it as null.
CallContactsBloC::CallContactsBloC(std::shared_ptr<Logger> logger, std::shared_ptr<QuorvixContactRepository> contacts,
                                   std::shared_ptr<DisaCallManager> disaCallManager,
                                   std::shared_ptr<ContactUtils> contactUtils,
                                   std::shared_ptr<CallRepository> callRepository,
                                   std::shared_ptr<AccessManager> accessManager,
                                   std::shared_ptr<ConfigsRepository> configsRepository,
                                   std::shared_ptr<DevicePermissionManager> permissionManager,
                                   CallStarter::TimerFactory timers)
    : logger_(logger),
      contacts_(std::move(contacts)),
      contactUtils_(std::move(contactUtils)),
      callRepository_(callRepository),
      accessManager_(std::move(accessManager)),
      permissionManager_(permissionManager),
      starter_(CallStartRules::contacts(), std::move(configsRepository), callRepository, std::move(disaCallManager),
               permissionManager, logger, *this, std::move(timers))
{
    // A contact saved anywhere (its row's Edit, its number's history, a
    // call row) shows its new name here at once, without waiting for a
    // reload that would only fetch a further page.
    updatedSub_ = contacts_->updatedContactStream().listen([this](const QuorvixContact& c) { contactUpdated(c); });
}

void CallContactsBloC::contactUpdated(const QuorvixContact& contact)
{
    // Without a uuid there is nothing to match a row by, and a closed or empty subject has no rows
    // to replace.
    if (!contact.contactUuid || business_.isClosed() || !business_.hasValue()) return;
    QList<QuorvixContact> rows = business_.value();
    bool changed = false;
    for (QuorvixContact& row : rows) {
        // An equal row is skipped, so saving a contact without changes publishes nothing. The loop
        // has no break: a contact listed twice is replaced in both rows. One that is not listed is
        // not added.
        if (row.contactUuid != contact.contactUuid || row == contact) continue;
        row = contact;
        changed = true;
    }
    if (changed) sinkAdd(business_, rows);
}

QString CallContactsBloC::searchTerms(const QString& typed)
{
    // "+1555" becomes "555"; a lone "+" gives an empty string, because mid() past the end is
    // empty.
    if (!typed.isEmpty() && typed.front() == QLatin1Char('+')) return typed.mid(2);
    return typed;
}

QVariantMap CallContactsBloC::pickerResult(const QString& typedNumber)
{
    return {{QStringLiteral("number"), typedNumber}, {QStringLiteral("name"), QVariant()},
            {QStringLiteral("id"), QVariant()}};
}

void CallContactsBloC::getQuorvixContacts(const QString& terms, bool restart, std::function<void()> done)
{
    ++loads_;
    setIsLoading(true);
    // A restart makes older loads stale: with generation_ at 3 it takes 4, and an answer still
    // carrying 3 then leaves the rows alone. A load without restart keeps the current number.
    const quint64 generation = restart ? ++generation_ : generation_;
    lastTerms_ = terms;
    std::weak_ptr<int> alive = lifetime_;
    // Runs once per load, on its answer or on a throw. With two loads running, the first takes
    // loads_ from 2 to 1 and the flag stays up; the second reaches 0 and clears it. done runs
    // before the flag drops.
    auto settle = [this, done] {
        if (done) done();
        if (--loads_ <= 0) {
            loads_ = 0;
            setIsLoading(false);
        }
    };
    try {
        if (restart) contacts_->restartContactList();
        contacts_->getAllContactsFromAPI(terms, [this, alive, generation, settle](Result<QList<QuorvixContact>> result) {
            if (alive.expired()) return;
            // A failure changes no row.
            if (generation == generation_) {
                if (result.isError()) {
                    businessFailed(result.getError());
                } else {
                    if (reachability_) reachability_->whenNextAnswered(nullptr);
                    // The failure is cleared before the rows go out, and only if one is set, so
                    // listeners get no needless empty value.
                    if (businessFailure_.value()) sinkAdd(businessFailure_, std::optional<AppError>());
                    sinkAdd(business_, result.value());
                }
            }
            // Outside the generation test on purpose: a superseded load was counted too, and
            // without this the loading flag would stay up.
            settle();
        });
    } catch (const std::exception& e) {
        logger_->error(QStringLiteral("CallContactsBloC getQuorvixContacts: ") + QString::fromUtf8(e.what()));
        // When the request itself throws, this settles the load in place of the answer.
        settle();
    }
}

void CallContactsBloC::businessFailed(const AppError& error)
{
    // Without rows the table's place says why; rows shown stay, with the
    // message over them.
    const bool noRows = business_.value().isEmpty();
    if (noRows) {
        logger_->log(error.describe());
        sinkAdd(businessFailure_, std::optional<AppError>(error));
    } else {
        onError(error);
    }
    // A further page that failed leaves the pages loaded as they are: the
    // list reloads from its start only when nothing of it could load.
    if (!reachability_ || !noRows || !ServiceReachability::passesWhenServiceAnswers(error)) return;
    std::weak_ptr<int> alive = lifetime_;
    reachability_->whenNextAnswered([this, alive] {
        if (alive.expired()) return;
        // lastTerms_ is read when the service answers, not when the load failed, so a search typed
        // in between is the one that reloads.
        getQuorvixContacts(lastTerms_, true);
        if (extensionsPicker_) getExtensions(*extensionsPicker_, lastTerms_);
    });
}

void CallContactsBloC::getExtensions(bool pickerMode, const QString& filter, std::function<void()> done)
{
    extensionsPicker_ = pickerMode;
    if (pickerMode) {
        // done still runs here, at once, because CallContactsPage::refresh counts on it to finish
        // its future.
        if (done) done();
        return;
    }
    std::weak_ptr<int> alive = lifetime_;
    const QString wanted = filter.toLower();
    callRepository_->getExtensions([this, alive, wanted, done](const QList<Extension>& all) {
        if (alive.expired()) return;
        QList<Extension> kept;
        for (const Extension& extension : all) {
            // Both sides are lower-cased, so case does not matter; an empty filter keeps the whole
            // list. For example "12" keeps extension "4120".
            if (wanted.isEmpty() || extension.extension.toLower().contains(wanted) ||
                extension.description.toLower().contains(wanted))
                kept.append(extension);
        }
        sinkAdd(extensions_, kept);
        if (done) done();
    });
}

void CallContactsBloC::getDeviceContact(const QString& filter)
{
    std::weak_ptr<int> alive = lifetime_;
    const QString wanted = filter.toLower();
    try {
        contactUtils_->getPhoneContacts([this, alive, wanted](const QList<BaseContact>& found) {
            if (alive.expired()) return;
            // The desktop asks for no permission: the list is always allowed.
            sinkAdd(permission_, std::optional<bool>(true));
            QList<BaseContact> kept;
            for (const BaseContact& contact : found) {
                if (wanted.isEmpty() || contact.displayName().toLower().contains(wanted)) kept.append(contact);
            }
            trace(QStringLiteral("%1 device contacts").arg(kept.size()));
            sinkAdd(device_, kept);
        });
    } catch (const std::exception& e) {
        logger_->error(QStringLiteral("Error getting device contacts: ") + QString::fromUtf8(e.what()));
        // The empty list replaces the contacts of an earlier filter, which would otherwise stay
        // published.
        sinkAdd(device_, QList<BaseContact>());
    }
}

void CallContactsBloC::changeFragment(ContactFilterType type)
{
    sinkAdd(fragment_, type);
}

ContactFilterType CallContactsBloC::selectedFragment() const
{
    return fragment_.hasValue() ? fragment_.value() : ContactFilterType::business;
}

void CallContactsBloC::openContactsSettings()
{
    // The desktop has no system page for the address book's permission.
}

void CallContactsBloC::dispose()
{
    // The sources of new work stop first, so that neither a saved contact nor a pending reload
    // reaches subjects being closed. The device list is emptied while its subject is still open.
    updatedSub_.cancel();
    if (reachability_) reachability_->stop();
    businessFailure_.close();
    sinkAdd(device_, QList<BaseContact>());
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
    business_.close();
    extensions_.close();
    device_.close();
    permission_.close();
    fragment_.close();
    starter_.dispose();
}
