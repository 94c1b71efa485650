#pragma once

#include "access/device_permission_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "ui/call/disa_call/disa_call_manager.h"
#include "ui/call_start/call_start_pages.h"
#include "utils/logger.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Fakes of what a call action touches. Each writes what it is asked into
// one shared journal, so a test compares the whole sequence of steps.
struct CallStartJournal {
    QStringList steps;
    void add(const QString& step) { steps << step; }
};

class JournalConfigsRepository : public ConfigsRepository {
public:
    explicit JournalConfigsRepository(CallStartJournal& journal) : journal_(journal) {}
    bool voip = false;
    bool cellular = false;
    bool failContactCount = false;

    bool getDISACallConfig() override { journal_.add(QStringLiteral("read cellular")); return cellular; }
    bool setDISACallConfig(bool on) override { cellular = on; return true; }
    bool getSIPCallConfig() override { journal_.add(QStringLiteral("read voip")); return voip; }
    bool setSIPCallConfig(bool on) override { voip = on; return true; }
    int getCallMode() override { return callModeOf(voip, cellular); }
    void loadCallMode() override {}
    void setCallModeListener(CallModeListener) override {}
    CallModeListener callModeListener() const override { return {}; }
    bool getNoDisturb() override { return false; }
    bool setNoDisturb(bool on) override { return on; }
    bool getRealDND() override { return false; }
    bool setRealDND(bool on) override { return on; }
    bool getNotificationSMS() override { return true; }
    bool setNotificationSMS(bool on) override { return on; }
    bool getPlayConfirmationConfig() override { return false; }
    bool setPlayConfirmation(bool on) override { return on; }
    Result<bool> setCallCellularSetup() override { return Result<bool>::success(true); }
    bool initialInstallation() override { return false; }
    void setFinishInitialConfiguration() override {}
    void saveContactAction(const QString& id) override
    {
        if (failContactCount) throw std::runtime_error("database is locked");
        journal_.add(QStringLiteral("count ") + id);
    }
    void verifyAppUpdate(const QString&, std::function<void(Result<bool>)> done) override
    {
        done(Result<bool>::success(false));
    }
    bool removeDB() override { return true; }

private:
    CallStartJournal& journal_;
};

// The user's own mobile number as the call repository holds it.
enum class StoredMobile { none, unverified, verified, unreadable };

inline Result<std::optional<SimPhoneNumber>> storedMobile(StoredMobile mobile)
{
    using Sim = Result<std::optional<SimPhoneNumber>>;
    switch (mobile) {
    case StoredMobile::none: return Sim::success(std::nullopt);
    case StoredMobile::unverified: return Sim::success(SimPhoneNumber{QStringLiteral("3055550100"), false});
    case StoredMobile::verified: return Sim::success(SimPhoneNumber{QStringLiteral("3055550100"), true});
    case StoredMobile::unreadable: break;
    }
    return Sim::error(AppError(QStringLiteral("store unreadable")));
}

// The call side as a call action sees it: the stored mobile number, the
// default voice number and the outgoing-call request.
class JournalCallRepository : public CallRepository {
public:
    explicit JournalCallRepository(CallStartJournal& journal) : journal_(journal) {}
    Result<std::optional<SimPhoneNumber>> sim = Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    Result<std::optional<Destination>> destination = Result<std::optional<Destination>>::success(std::nullopt);

    bool simThrows = false;

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        journal_.add(QStringLiteral("read mobile number"));
        if (simThrows) throw std::runtime_error("secure store gone");
        return sim;
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    void notifyInitCall(const QString& number) override { journal_.add(QStringLiteral("voip call ") + number); }
    Result<std::optional<Destination>> getDestinationSettings() override
    {
        journal_.add(QStringLiteral("read default number"));
        return destination;
    }

    static Destination defaultNumber(const QString& number)
    {
        Destination d;
        d.destinationUuid = QStringLiteral("dest-1");
        d.destinationNumber = number;
        return d;
    }

private:
    CallStartJournal& journal_;
};

class JournalDisaCallManager : public DisaCallManager {
public:
    explicit JournalDisaCallManager(CallStartJournal& journal) : journal_(journal) {}
    // The answer given at once; with `hold` the answer waits in `held`.
    Result<std::optional<bool>> answer = Result<std::optional<bool>>::success(true);
    bool hold = false;
    std::vector<std::function<void()>> held;

    void makePhoneCall(const QString& number, Answer done) override
    {
        journal_.add(QStringLiteral("cellular call ") + number);
        auto reply = [a = answer, done] { done(a); };
        if (hold) held.push_back(reply);
        else reply();
    }

private:
    CallStartJournal& journal_;
};

class JournalPermissions : public DevicePermissionManager {
public:
    explicit JournalPermissions(CallStartJournal& journal) : journal_(journal) {}
    bool granted = true;
    bool requestPermission() override
    {
        journal_.add(QStringLiteral("ask permission"));
        return granted;
    }
    bool isDeniedPermission() override { return !granted; }

private:
    CallStartJournal& journal_;
};

// The screen's side: the verification pages answer `verified` (or wait in
// `pending` when `hold` is set) and the notice is written down.
class JournalCallStartPages : public CallStartPages {
public:
    explicit JournalCallStartPages(CallStartJournal& journal) : journal_(journal) {}
    bool verified = true;
    bool hold = false;
    std::function<void(bool)> pending;

    void verifyMobileNumber(const std::optional<QString>& phoneNumber, bool asGlobalPages,
                            std::function<void(bool)> done) override
    {
        journal_.add(QStringLiteral("verify ") + phoneNumber.value_or(QStringLiteral("(empty)")) +
                     (asGlobalPages ? QStringLiteral(" as pages") : QStringLiteral(" as sheets")));
        if (hold) pending = std::move(done);
        else done(verified);
    }
    void showNoCallConfiguration() override { journal_.add(QStringLiteral("no call configuration notice")); }

private:
    CallStartJournal& journal_;
};

class SilentLogger : public Logger {
public:
    QStringList logs;
    void log(const QString& message) override { logs << message; }
    void error(const QString&) override {}
};
