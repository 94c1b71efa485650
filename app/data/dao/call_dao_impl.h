#pragma once

#include "data/dao/call_dao.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class BaseDAO;
class Preferences;

// The call side's tables of the cache database (callTable, voiceMailTable,
// extensionTable, destinationTable, DestinationSettings, SimPhoneNumber,
// FrequentContact, AudioCache) and its two preferences.
//
// Cached calls are read whole and paged in memory. The decoded, sorted list
// is kept until the table changes (a write here, a row count or last row
// that differs from the ones decoded, or a write by another connection), so
// paging through it or searching it does not decode it again. More than kDecodeOnLoopMax rows are decoded in a
// worker thread, so the window keeps painting; when the worker fails they
// are decoded on the event loop instead.
class CallDaoImpl : public CallDao {
public:
    static constexpr int kDecodeOnLoopMax = 50;
    static const QString kQuorvixCallerNumberKey;  // "quorvix_caller_number"
    static const QString kExtensionDetailsKey;     // "extensionDetails"
    static const QString kVoiceDefaultSettingsType;  // "voice_default_settings"

    // `preferences` null: the platform's preference store.
    explicit CallDaoImpl(std::shared_ptr<BaseDAO> baseDao, std::shared_ptr<Preferences> preferences = nullptr);
    ~CallDaoImpl() override;

    void getCalls(int page, int pageSize, const QString& text, std::function<void(CallPage)> answer,
                  OnFailure failed) override;
    bool insertCalls(const QList<std::optional<Call>>& calls) override;
    QList<VoiceMailModel> getVoiceMails(int page, int pageSize, const QString& text) override;
    bool insertVoiceMails(const QList<std::optional<VoiceMailModel>>& voiceMails) override;
    QList<Extension> getExtensions() override;
    bool insertExtensions(const QList<Extension>& extensions) override;
    QList<Destination> getDestination(const QString& type, bool favorite = false) override;
    bool insertDestinations(const QList<Destination>& destinations, const QString& type) override;
    bool insertFavoriteDestination(const Destination& destination, const QString& type) override;
    std::optional<Destination> getVoiceDestinationSettings() override;
    bool saveVoiceDestinationSettings(const Destination& destination) override;
    std::optional<SimPhoneNumber> getSimPhoneNumber() override;
    bool saveSimPhoneNumber(const SimPhoneNumber& number) override;
    bool registerContactAction(const QString& contactIdOrNumber) override;
    std::optional<QString> getFileUri(const QString& fileId) override;
    bool saveFileUri(const QString& fileId, const QString& fileUri) override;
    std::optional<QString> getQuorvixCallerNumber() override;
    bool saveQuorvixCallerNumber(const QString& number) override;
    bool saveMyExtension(const Extension& extension) override;

    // One cached call with the texts a search compares, computed once.
    struct SearchableCall {
        Call call;
        QString nameUpper;       // the contact's display name
        QString extensionUpper;  // the extension's description
        QString numberUpper;     // the extension's number
        std::optional<QString> reference;
    };
    using DecodedCalls = std::vector<SearchableCall>;

    // Decodes cache definitions and sorts them newest first (calls without
    // a start last). Throws on a row that does not read. Thread-safe.
    static DecodedCalls decodeCalls(const QStringList& definitions);
    // Whether `call` matches the search text (upper: the text in capitals):
    // contact name, extension description or number in any case, the other
    // party's number as typed.
    static bool matches(const SearchableCall& call, const QString& text, const QString& upper);
    // Page `page` (from 1) of the matching calls.
    static CallPage slice(const DecodedCalls& calls, int page, int pageSize, const QString& text);

    // Whether the last getCalls decoded its rows in the worker thread.
    bool lastDecodeInWorker() const { return lastDecodeInWorker_; }

private:
    struct TableMark {
        qint64 count = 0;
        qint64 lastId = 0;
        qint64 dataVersion = 0;
        quint64 writes = 0;  // writes through this object
        bool operator==(const TableMark&) const = default;
    };
    struct Waiter {
        int page;
        int pageSize;
        QString text;
        std::function<void(CallPage)> answer;
        OnFailure failed;
    };

    struct DecodeJob {
        TableMark mark;
        QStringList definitions;
        std::vector<Waiter> waiters;
    };

    TableMark callTableMark();
    // The worker's result (null when it failed) reaches the job's requests.
    void finishDecode(const std::shared_ptr<DecodeJob>& job, std::shared_ptr<const DecodedCalls> decoded);
    Preferences& prefs() const;

    std::shared_ptr<BaseDAO> baseDao_;
    std::shared_ptr<Preferences> preferences_;
    // The decoded call table and the state of the table it was read from.
    std::shared_ptr<const DecodedCalls> decoded_;
    TableMark decodedMark_;
    quint64 callWrites_ = 0;
    // The decode in the worker that later requests for the same rows join.
    std::shared_ptr<DecodeJob> job_;
    bool lastDecodeInWorker_ = false;
    // Receives the worker's result; gone with this object.
    std::unique_ptr<QObject> context_;
};
