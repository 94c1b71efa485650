/*
 * Loads the extensions and usage lists, filters them by the typed query and turns a text into a
 * recorded transfer target. Loading runs in steps: the user's own extension, then all extensions,
 * then the account key and its usage entries, and a failure caught on the way leads to the same
 * finish with less data. `changed` goes out after the fields are set, so listeners can read the
 * model directly. Filtering is computed on request and leaves the loaded lists as they are.
 */
#include "ui/call/transfer/transfer_picker_model.h"

#include "data/transfer/transfer_usage_store.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/user_repository.h"
#include "utils/app_utils.h"

#include <QPointer>

#include <algorithm>

TransferPickerModel::TransferPickerModel(std::shared_ptr<CallRepository> callRepository,
                                         std::shared_ptr<UserRepository> userRepository,
                                         TransferUsageStore* usageStore, QObject* parent)
    : QObject(parent), callRepository_(std::move(callRepository)), userRepository_(std::move(userRepository)),
      usageStore_(usageStore)
{
}

TransferPickerModel* TransferPickerModel::fromRegistry(QObject* parent)
{
    Injector* i = Injector::instance();
    std::shared_ptr<CallRepository> calls;
    std::shared_ptr<UserRepository> users;
    if (i) {
        try {
            // A missing injector or a failed lookup leaves the pointer null, which the model
            // accepts. If the second lookup throws, the first result is kept.
            calls = i->getOptionalDependency<CallRepository>();
            users = i->getOptionalDependency<UserRepository>();
        } catch (...) {
        }
    }
    return new TransferPickerModel(std::move(calls), std::move(users), &TransferUsageStore::instance(), parent);
}

void TransferPickerModel::load()
{
    // The flag is set before any request goes out, so a second call does nothing, even while the
    // first is running or after it ended with empty lists.
    if (loadStarted_) return;
    loadStarted_ = true;
    QPointer<TransferPickerModel> self(this);

    // Runs once the extensions are known (or could not be read).
    auto finish = [self](std::optional<QString> own, QList<Extension> extensions) {
        if (!self) return;  // closed before the lists came in
        // The key joins mail and own extension, as in "mail|101", or "mail|" when the own
        // extension is unknown. Without a user, or on an exception, it is the default key.
        QString account = QString::fromLatin1(kDefaultAccount);
        try {
            if (self->userRepository_) {
                const Result<User> user = self->userRepository_->currentUser();
                if (user.isSuccess())
                    account = user.value().email.value_or(QString()) + QLatin1Char('|') + own.value_or(QString());
            }
        } catch (...) {
            account = QString::fromLatin1(kDefaultAccount);
        }
        std::optional<TransferUsage> last;
        QList<TransferUsage> most;
        if (self->usageStore_) {
            // The last used entry has to be read first, because its target is an argument of the
            // query for the most used ones.
            last = self->usageStore_->lastUsed(account);
            most = self->usageStore_->mostUsed(account, last ? std::optional<QString>(last->target) : std::nullopt);
        }
        self->accountKey_ = account;
        self->extensions_ = std::move(extensions);
        self->lastUsed_ = std::move(last);
        self->mostUsed_ = std::move(most);
        // Must be cleared before the signal, or a listener would still show the loading state.
        self->loading_ = false;
        emit self->changed();
    };

    if (!callRepository_) {
        // Finishes within `load` itself, so `changed` is emitted before `load` returns.
        finish(std::nullopt, {});
        return;
    }
    try {
        // The own extension is fetched first because the next step needs it to filter the list and
        // `finish` needs it for the account key.
        callRepository_->myExtension([self, finish](const std::optional<Extension>& ownExtension) {
            if (!self) return;
            const std::optional<QString> own =
                ownExtension ? std::optional<QString>(ownExtension->extension) : std::nullopt;
            try {
                self->callRepository_->getExtensions([own, finish](const QList<Extension>& all) {
                    QList<Extension> list;
                    for (const Extension& e : all) {
                        // With own extension "101", the entries "100", "101" and "" leave just
                        // "100". If the own extension is unknown, only the empty ones are dropped.
                        if (e.extension.isEmpty() || (own && e.extension == *own)) continue;
                        list << e;
                    }
                    // As text: "100" before "20".
                    std::stable_sort(list.begin(), list.end(),
                                     [](const Extension& a, const Extension& b) { return a.extension < b.extension; });
                    finish(own, list);
                });
            } catch (...) {
                // The own extension is passed on even when the list request throws, so the usage
                // entries are still read under the right account key.
                finish(own, {});
            }
        });
    } catch (...) {
        finish(std::nullopt, {});
    }
}

void TransferPickerModel::setQuery(const QString& query)
{
    // The raw text is compared, so an added space still counts as a change although the filter
    // stays the same.
    if (query == query_) return;
    query_ = query;
    emit changed();
}

QString TransferPickerModel::filterQuery() const
{
    return normalize(query_).toLower();
}

QList<Extension> TransferPickerModel::filteredExtensions() const
{
    // A match may be anywhere in the number or description: "10" finds both "100" and "210". The
    // order of the loaded list is kept.
    const QString q = filterQuery();
    if (q.isEmpty()) return extensions_;
    QList<Extension> out;
    for (const Extension& e : extensions_) {
        // The description is compared as written (not normalised).
        if (e.extension.toLower().contains(q) || e.description.toLower().contains(q)) out << e;
    }
    return out;
}

bool TransferPickerModel::showsRecent() const
{
    // A query made up of separators, such as "( )", normalises to nothing and counts as no query.
    return filterQuery().isEmpty() && lastUsed_.has_value();
}

bool TransferPickerModel::showsMostUsed() const
{
    return filterQuery().isEmpty() && !mostUsed_.isEmpty();
}

std::optional<QString> TransferPickerModel::transferTo(const QString& text)
{
    const QString target = normalize(text);
    if (target.isEmpty()) return std::nullopt;
    // The number must match in full and in case, unlike in the filter. "1 00" finds extension
    // "100" and is recorded with its description; a target not in the list gets a formatted number
    // as its label.
    const auto found = std::find_if(extensions_.cbegin(), extensions_.cend(),
                                    [&](const Extension& e) { return e.extension == target; });
    const bool isExtension = found != extensions_.cend();
    const QString label = isExtension ? found->description : AppUtils::showPhoneNumberInFormat(target);
    // The store logs and swallows its own errors; the transfer goes on.
    if (usageStore_) usageStore_->recordUse(accountKey_, target, label, isExtension);
    return target;
}

QString TransferPickerModel::normalize(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
            c == QLatin1Char('.'))
            continue;
        out += c;
    }
    return out;
}

bool TransferPickerModel::acceptsInput(QChar c)
{
    // Plain ASCII ranges are used, so letters and digits of other scripts are refused. The
    // separators accepted below are the ones `normalize` removes, which lets a formatted number be
    // pasted; "*", "#" and "+" stay part of the target.
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return true;
    return c == QLatin1Char('*') || c == QLatin1Char('#') || c == QLatin1Char('+') || c.isSpace() ||
           c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.');
}
