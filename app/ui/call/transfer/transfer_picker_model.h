#pragma once

#include "data/transfer/transfer_usage.h"
#include "domain/models/extension.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CallRepository;
class TransferUsageStore;
class UserRepository;

// What the transfer picker knows and decides, without its views: the
// domain's extensions (the user's own left out), the account's last and
// most used transfer targets, the typed query and its filter, and the
// transfer to a typed or chosen text, which is recorded in the
// transfer-usage store per account and extension.
class TransferPickerModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultAccount = "default";

    TransferPickerModel(std::shared_ptr<CallRepository> callRepository,
                        std::shared_ptr<UserRepository> userRepository, TransferUsageStore* usageStore,
                        QObject* parent = nullptr);
    // On the registry's repositories and the process's usage store.
    static TransferPickerModel* fromRegistry(QObject* parent = nullptr);

    // Reads the lists once; `changed` follows when they are in.
    void load();
    bool loading() const { return loading_; }
    QString accountKey() const { return accountKey_; }
    // Sorted by extension number as text.
    const QList<Extension>& extensions() const { return extensions_; }
    const std::optional<TransferUsage>& lastUsed() const { return lastUsed_; }
    const QList<TransferUsage>& mostUsed() const { return mostUsed_; }

    void setQuery(const QString& query);
    QString query() const { return query_; }
    // The query normalised, in lower case.
    QString filterQuery() const;
    // The extensions that pass the filter.
    QList<Extension> filteredExtensions() const;
    // The "Recent" and "Most used" sections show only without a query.
    bool showsRecent() const;
    bool showsMostUsed() const;
    // Whether the typed text names a target.
    bool canTransfer() const { return !normalize(query_).isEmpty(); }

    // Records the transfer to `text` and answers the target (the text
    // normalised); none when it normalises to nothing.
    std::optional<QString> transferTo(const QString& text);

    // Without white space, "-", "(", ")" and ".".
    static QString normalize(const QString& text);
    // The characters the input field keeps.
    static bool acceptsInput(QChar c);

signals:
    void changed();

private:
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<UserRepository> userRepository_;
    TransferUsageStore* usageStore_;
    bool loading_ = true;
    bool loadStarted_ = false;
    QString accountKey_ = QString::fromLatin1(kDefaultAccount);
    QList<Extension> extensions_;
    std::optional<TransferUsage> lastUsed_;
    QList<TransferUsage> mostUsed_;
    QString query_;
};
