/*
 * Lets a test decide when and how the report and security requests finish. The Injector's
 * factories build the controllers over the repositories and the logger that ReportSecurityRegistry
 * owns. A report, password or trust request lands in a queue, where the test can inspect its
 * arguments; an answer method then runs the waiting callback before it returns. The registry has
 * to exist before a controller is asked for and outlive the injector's use, since the factories
 * capture its address.
 */
#pragma once

#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "support/fakes/recording_logger.h"
#include "support/fakes/stub_user_repository.h"
#include "ui/settings/call_report/call_report_bloc.h"
#include "ui/settings/security/security_config_bloc.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>

// Sets TZ (and the C library's zone) for one test; puts the old one back.
class ReportZone {
public:
    explicit ReportZone(const char* zone)
    {
        // Copied into a string before set() runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        set(zone);
    }
    // A TZ that was not set is removed again, not left behind as an empty value.
    ~ReportZone() { set(old_ ? old_->c_str() : nullptr); }
    ReportZone(const ReportZone&) = delete;
    ReportZone& operator=(const ReportZone&) = delete;

private:
    static void set(const char* zone)
    {
        if (zone) setenv("TZ", zone, 1);
        else unsetenv("TZ");
        // The C library caches the zone, so a changed TZ needs this call to take effect reliably.
        tzset();
    }
    std::optional<std::string> old_;
};

// Months and days count from 1 and an omitted time is midnight: localAt(2026, 6, 15) is 15 June
// 00:00. The zone in force decides which instant that is, so a ReportZone has to be built first.
inline QDateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// A call repository whose report requests wait until the test answers them.
class ReportCallRepository : public CallRepository {
public:
    struct TotalRequest {
        QDateTime from;
        QDateTime to;
        Answer<ReportTotalModel> answer;
    };
    struct ExtensionRequest {
        QDateTime from;
        QDateTime to;
        Answer<QList<CallReportExtensionModel>> answer;
    };
    // Oldest request first. Totals and extensions queue apart, so a test can answer the two in
    // either order.
    std::deque<TotalRequest> totals;
    std::deque<ExtensionRequest> extensions;

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(std::nullopt);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    void getReportTotal(const QDateTime& from, const QDateTime& to, Answer<ReportTotalModel> answer) override
    {
        totals.push_back({from, to, std::move(answer)});
    }
    void getReportCallExtension(const QDateTime& from, const QDateTime& to,
                                Answer<QList<CallReportExtensionModel>> answer) override
    {
        extensions.push_back({from, to, std::move(answer)});
    }

    void answerTotals(const Result<ReportTotalModel>& result)
    {
        // Taken off the queue before the callback runs, so a callback that asks again adds a new
        // request without disturbing this one. At least one request must be waiting, as front() on
        // an empty deque is undefined.
        auto request = std::move(totals.front());
        totals.pop_front();
        request.answer(result);
    }
    void answerExtensions(const Result<QList<CallReportExtensionModel>>& result)
    {
        auto request = std::move(extensions.front());
        extensions.pop_front();
        request.answer(result);
    }
};

// A user repository whose password checks and trust requests wait until the
// test answers them.
class HeldSecurityRepository : public StubUserRepository {
public:
    std::deque<std::pair<QString, Answer>> passwordChecks;
    std::deque<Done<bool>> trustRequests;
    bool twoFactor = false;
    bool unreadable = false;

    std::optional<QVariantMap> getTwoFactorLoginInfo() override
    {
        // Wins over twoFactor: no map at all means an account that cannot be read, which differs
        // from a map saying false.
        if (unreadable) return std::nullopt;
        return QVariantMap{{QStringLiteral("twoFactorEnable"), twoFactor}};
    }
    void passwordCheck(const QString& password, Answer answer) override
    {
        passwordChecks.emplace_back(password, std::move(answer));
    }
    void addTwoFactorTrustedDevice(Done<bool> done) override
    {
        // Recorded when the request arrives, not when it is answered, so a test can also prove
        // that it was never made.
        calls << QStringLiteral("addTwoFactorTrustedDevice");
        trustRequests.push_back(std::move(done));
    }

    void answerPassword(bool accepted)
    {
        auto check = std::move(passwordChecks.front());
        passwordChecks.pop_front();
        check.second(accepted);
    }
    // As the repository does: the stored flag follows the outcome.
    void answerTrust(const Result<bool>& result)
    {
        auto done = std::move(trustRequests.front());
        trustRequests.pop_front();
        // Set before the callback, so code run by done() already sees the new flag; an error
        // clears it.
        trusted = result.isSuccess();
        done(result);
    }
};

// A registry of its own with the two pages' controllers over the fakes
// above; the report's clock is `now` when set, else the system's.
class ReportSecurityRegistry {
public:
    std::shared_ptr<ReportCallRepository> calls = std::make_shared<ReportCallRepository>();
    std::shared_ptr<HeldSecurityRepository> users = std::make_shared<HeldSecurityRepository>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    // Whether it is set counts when the controller is built; its value is read again at each clock
    // call. A test can therefore move from 09:30 to 09:45 under an open page, but must not empty
    // it while that controller lives.
    std::optional<QDateTime> now;

    ReportSecurityRegistry()
    {
        Injector::setInstanceForTesting(std::make_unique<Injector>());
        Injector& i = *Injector::instance();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerFactory<CallReportBloC>([this](Injector&) {
            CallReportBloC::Clock clock;
            if (now) clock = [this] { return *now; };
            return std::make_shared<CallReportBloC>(calls, logger, clock);
        });
        i.registerFactory<SecurityConfigBloC>([this](Injector&) {
            return std::make_shared<SecurityConfigBloC>(logger, users);
        });
    }
    ~ReportSecurityRegistry() { Injector::setInstanceForTesting(nullptr); }
    ReportSecurityRegistry(const ReportSecurityRegistry&) = delete;
    ReportSecurityRegistry& operator=(const ReportSecurityRegistry&) = delete;
};

// The page test expects 0.4 shown as 0, 95.5 as 01:35, 4.2 as 00:04, 3600 as 01:00 and 5399 as
// 01:30.
inline ReportTotalModel sampleTotals()
{
    return ReportTotalModel{15, 12, 3, 0.4, 95.5, 3600, 4.2, 5399};
}

// The numbers are total, outbound, inbound: the first row is 12 = 5 + 7. Together the rows give 15
// calls, 7 inbound and 8 outbound, in line with the 15 of sampleTotals(). The second has no name,
// for the "1002-" cell.
inline QList<CallReportExtensionModel> sampleRows()
{
    return {CallReportExtensionModel{QStringLiteral("1001"), QStringLiteral("Dana Demo"), 12, 5, 7},
            CallReportExtensionModel{QStringLiteral("1002"), std::nullopt, 3, 3, 0}};
}
