#include "data/dao/account_records.h"

#include "data/dao/base_dao.h"
#include "data/dao/call_dao_impl.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "utils/document_util.h"
#include "utils/image_util.h"
#include "utils/media_path_memory.h"

#include <exception>
#include <functional>
#include <stdexcept>

const QStringList& AccountRecords::domainTables()
{
    static const QStringList tables{QStringLiteral("AudioCache"), QStringLiteral("DestinationSettings"),
                                    QStringLiteral("FrequentContact"), QStringLiteral("metaTable")};
    return tables;
}

const QStringList& AccountRecords::personTables()
{
    static const QStringList tables{QStringLiteral("SimPhoneNumber")};
    return tables;
}

AccountRecords::AccountRecords(std::shared_ptr<BaseDAO> database, std::shared_ptr<Preferences> preferences)
    : database_(std::move(database)), preferences_(std::move(preferences))
{
}

void AccountRecords::forgetDomain()
{
    // The drafts of the domain left stay with the account, their prepared
    // pictures with them, until the user returns or signs out.
    forget(domainTables(), ImageUtil::kPreparedFolderName);
}

void AccountRecords::forgetAccount()
{
    forget(domainTables() + personTables());
}

void AccountRecords::forget(const QStringList& tables, const QString& keptDownloads)
{
    std::exception_ptr first;
    auto attempt = [&first](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    // The rows go before the files they name: a row left without its file
    // is fetched again, never the other way round.
    attempt([&] {
        if (!database_) return;
        QSqlDatabase db = database_->openDataBase();
        BaseDAO::inTransaction(db, [&] {
            for (const QString& table : tables) BaseDAO::exec(db, QStringLiteral("DELETE FROM ") + table);
        });
    });
    attempt([&] { prefs()->remove(CallDaoImpl::kExtensionDetailsKey); });
    attempt([keptDownloads] {
        // The remembered attachment files go with the folder that holds them.
        MediaPathMemory::clear();
        if (!DocumentUtil::removeDownloads(keptDownloads)) throw std::runtime_error("the downloaded files could not all be removed");
    });
    if (first) std::rethrow_exception(first);
}

Preferences* AccountRecords::prefs() const
{
    Preferences* prefs = preferences_ ? preferences_.get() : PlatformServices::current().preferences.get();
    if (!prefs) throw std::runtime_error("no preference store");
    return prefs;
}

const QString& AccountRecords::kSignOutUnfinishedKey()
{
    static const QString key = QStringLiteral("sign_out_unfinished");
    return key;
}

bool AccountRecords::signOutUnfinished() const
{
    try {
        const std::optional<QVariant> mark = prefs()->value(kSignOutUnfinishedKey());
        return mark && mark->toBool();
    } catch (...) {
        return false;
    }
}

void AccountRecords::setSignOutUnfinished(bool unfinished)
{
    if (unfinished) prefs()->setValue(kSignOutUnfinishedKey(), true);
    else prefs()->remove(kSignOutUnfinishedKey());
}
