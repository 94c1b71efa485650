/*
 * Lets a test drive phone-number verification step by step. Send and verify requests are noted in
 * calls and their callbacks are kept, and the test ends each one with answerSend or answerVerify.
 * A saved number is held in sim and returned by the next read.
 */
#pragma once

#include "domain/repository/call_repository.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

// The verification side of the call repository: requests wait for the test
// to answer them; the stored number is kept in memory.
class FakeCallRepository : public CallRepository {
public:
    QStringList calls;
    std::optional<SimPhoneNumber> sim;
    // Holds one request at a time: a second send replaces the first, whose callback is then never
    // called.
    std::optional<std::function<void(Result<QVariantMap>)>> pendingSend;
    std::optional<std::function<void(Result<bool>)>> pendingVerify;

    Result<std::optional<SimPhoneNumber>> getSimPhoneNumber() override
    {
        return Result<std::optional<SimPhoneNumber>>::success(sim);
    }
    void myExtension(std::function<void(const std::optional<Extension>&)> done) override { done(std::nullopt); }
    void cleanCache() override {}
    Result<bool> saveSimPhoneNumber(const SimPhoneNumber& number) override
    {
        calls << QStringLiteral("save:%1:%2").arg(number.phoneNumber, number.verification ? "verified" : "unverified");
        sim = number;
        return Result<bool>::success(true);
    }
    void sendNumberVerification(const QString& number, std::function<void(Result<QVariantMap>)> done) override
    {
        calls << QStringLiteral("send:") + number;
        pendingSend = std::move(done);
    }
    void verifyPhoneNumber(const QString& number, const QString& code, std::function<void(Result<bool>)> done) override
    {
        calls << QStringLiteral("verify:%1:%2").arg(number, code);
        pendingVerify = std::move(done);
    }
    // The call manager's side: not used by the verification.
    void getExtensions(std::function<void(const QList<Extension>&)> done) override { done({}); }
    void notifyInitCall(const QString&) override {}
    BehaviorSubject<QString>& initCallStream() override { return numbers_; }

    // The service's answers to a send.
    static Result<QVariantMap> codeSent()
    {
        // Both prepared answers have result set to true, so the verification entry alone tells
        // them apart.
        return Result<QVariantMap>::success({{QStringLiteral("result"), true}, {QStringLiteral("verification"), false}});
    }
    static Result<QVariantMap> alreadyVerified()
    {
        return Result<QVariantMap>::success({{QStringLiteral("result"), true}, {QStringLiteral("verification"), true}});
    }
    void answerSend(const Result<QVariantMap>& answer)
    {
        // A request must be pending, since reading an empty optional is undefined. The slot is
        // cleared before the callback runs, because the callback may send again at once, and
        // clearing afterwards would throw that new request away.
        auto done = std::move(*pendingSend);
        pendingSend.reset();
        done(answer);
    }
    void answerVerify(const Result<bool>& answer)
    {
        // Keeps the order of answerSend, for a callback that starts another verification.
        auto done = std::move(*pendingVerify);
        pendingVerify.reset();
        done(answer);
    }

private:
    BehaviorSubject<QString> numbers_;
};
