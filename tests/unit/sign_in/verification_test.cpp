#include "domain/exceptions/server_exception.h"
#include "fake_call_repository.h"
#include "sign_in_fakes.h"
#include "support/current_strings.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/verification_number/verification_code_bloc.h"
#include "ui/verification_number/verification_code_page.h"
#include "ui/verification_number/verification_flow.h"
#include "ui/verification_number/verification_number_bloc.h"
#include "ui/verification_number/verification_number_page.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

AppError badRequest()
{
    return AppError::of(ServerException::validationError(400, QJsonObject{}));
}

// Sending the number: a code sent (200) or a number verified already (208)
// is stored with that flag and accepted; an empty answer (no call role, or
// offline) is the internal-error text; a refusal its message.
TEST(VerificationNumberBlocTest, TheServicesAnswersToASentNumber)
{
    struct Case {
        const char* name;
        Result<CallRepository::NumberVerification> answer;
        std::optional<QString> saved;
        bool accepted;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"code sent", FakeCallRepository::codeSent(), QStringLiteral("save:305-555-0101:unverified"), true, {}},
        {"already verified", FakeCallRepository::alreadyVerified(), QStringLiteral("save:305-555-0101:verified"), true, {}},
        {"nothing sent", Result<CallRepository::NumberVerification>::success({}), {}, false, s().internalServerError()},
        {"refused", Result<CallRepository::NumberVerification>::error(badRequest()), {}, false, s().badRequest()},
        {"not accepted",
         Result<CallRepository::NumberVerification>::success({{QStringLiteral("result"), false}, {QStringLiteral("verification"), false}}),
         {},
         false,
         {}},
    };
    for (const Case& c : cases) {
        auto calls = std::make_shared<FakeCallRepository>();
        auto bloc = std::make_shared<VerificationNumberBloC>(calls, std::make_shared<RecordingLogger>());
        std::optional<QString> message;
        auto sub = bloc->errorMessageStream().listen([&](const std::optional<QString>& m) { message = m; });
        bloc->sendPhoneNumberToVerify(QStringLiteral("305-555-0101"));
        bloc->sendPhoneNumberToVerify(QStringLiteral("305-555-0101"));
        EXPECT_TRUE(bloc->isLoading()) << c.name;
        calls->answerSend(c.answer);
        EXPECT_FALSE(bloc->isLoading()) << c.name;
        EXPECT_EQ(calls->calls.filter(QStringLiteral("send:")).size(), 1) << c.name << ": sent once";
        EXPECT_EQ(calls->calls.filter(QStringLiteral("save:")).value(0), c.saved.value_or(QString())) << c.name;
        EXPECT_EQ(bloc->resultStream().hasValue() && bloc->resultStream().value(), c.accepted) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        bloc->dispose();
    }
}

// Checking the code: accepted stores the number as verified; a refusal
// publishes false and its message; false (no call role, or offline) shows
// nothing. A check waits for a running resend; a resend may run while a code
// is checked.
TEST(VerificationCodeBlocTest, CheckingAndResending)
{
    auto calls = std::make_shared<FakeCallRepository>();
    auto bloc = std::make_shared<VerificationCodeBloC>(calls, std::make_shared<RecordingLogger>());
    QList<std::optional<QString>> messages;
    QList<bool> results;
    auto m = bloc->errorMessageStream().listen([&](const std::optional<QString>& x) { messages << x; });
    auto r = bloc->resultStream().listen([&](const bool& x) { results << x; });
    const QString number = QStringLiteral("305-555-0101");

    bloc->verifyPhoneNumberWithCode(number, QStringLiteral("111111"));
    EXPECT_TRUE(bloc->isVerifying());
    bloc->sendPhoneNumberToVerify(number);
    EXPECT_TRUE(bloc->isLoading()) << "a resend runs while a code is checked";
    calls->answerVerify(Result<bool>::error(badRequest()));
    EXPECT_FALSE(bloc->isVerifying());
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_EQ(messages.last(), s().badRequest());

    bloc->verifyPhoneNumberWithCode(number, QStringLiteral("222222"));
    EXPECT_FALSE(calls->pendingVerify.has_value()) << "no check while a resend runs";
    calls->answerSend(FakeCallRepository::codeSent());
    EXPECT_FALSE(bloc->isLoading());
    EXPECT_EQ(results, QList<bool>{false}) << "a resend does not close the page";

    bloc->verifyPhoneNumberWithCode(number, QStringLiteral("333333"));
    calls->answerVerify(Result<bool>::success(false));
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_EQ(messages.size(), 1) << "nothing checked, nothing shown";

    bloc->verifyPhoneNumberWithCode(number, QStringLiteral("444444"));
    calls->answerVerify(Result<bool>::success(true));
    EXPECT_EQ(results, (QList<bool>{false, true}));
    EXPECT_EQ(calls->sim, (SimPhoneNumber{number, true}));
    EXPECT_EQ(calls->calls.filter(QStringLiteral("verify:")),
              (QStringList{QStringLiteral("verify:305-555-0101:111111"), QStringLiteral("verify:305-555-0101:333333"),
                           QStringLiteral("verify:305-555-0101:444444")}));
    bloc->dispose();
}

// A registry with the verification controllers over a fake call repository.
struct VerificationRegistry {
    RegistryScope scope;
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    VerificationRegistry()
    {
        Injector& i = scope.injector();
        i.registerSingleton<Logger>([this](Injector&) { return logger; });
        i.registerSingleton<CallRepository>([this](Injector&) { return calls; });
        i.registerFactory<VerificationNumberBloC>(
            [this](Injector&) { return std::make_shared<VerificationNumberBloC>(calls, logger); });
        i.registerFactory<VerificationCodeBloC>(
            [this](Injector&) { return std::make_shared<VerificationCodeBloC>(calls, logger); });
    }
};

class VerificationPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1200, 800);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    VerificationRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

} // namespace

// Ten digits typed show grouped 3-3-4; the grouped text is sent and is the
// page's result; an eleventh digit is refused.
TEST_F(VerificationPagesTest, TheNumberIsGroupedSentAndReturned)
{
    std::optional<QVariant> result;
    auto* page = new VerificationNumberPage();
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    QTest::keyClicks(page->numberField()->lineEdit(), QStringLiteral("30555501019"));
    EXPECT_EQ(page->numberField()->lineEdit()->text(), QStringLiteral("305-555-0101"));
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(page->busy());
    EXPECT_EQ(registry.calls->calls, QStringList{QStringLiteral("send:305-555-0101")});
    registry.calls->answerSend(FakeCallRepository::codeSent());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), QStringLiteral("305-555-0101"));
}

// A number given without dashes is shown and sent unchanged; an invalid one
// is not sent.
TEST_F(VerificationPagesTest, APrefilledNumberIsKeptAsGivenAndInvalidOnesAreNotSent)
{
    auto* page = new VerificationNumberPage(QStringLiteral("3055550101"));
    NavigationUtils::push(caller, page);
    EXPECT_EQ(page->numberField()->lineEdit()->text(), QStringLiteral("3055550101"));
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    EXPECT_EQ(registry.calls->calls, QStringList{QStringLiteral("send:3055550101")});
    registry.calls->answerSend(Result<CallRepository::NumberVerification>::error(badRequest()));

    page = new VerificationNumberPage(QStringLiteral("305-555"));
    NavigationUtils::push(caller, page);
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    EXPECT_EQ(page->numberField()->errorText(), s().invalidPhoneNumber());
    EXPECT_EQ(registry.calls->calls.size(), 1);
}

// The code page: Resend needs no code; while it runs Verify waits; a code the
// service rejects keeps the page open with its code and the message.
TEST_F(VerificationPagesTest, TheCodePageResendsAndKeepsARejectedCode)
{
    std::optional<QVariant> result;
    auto* page = new VerificationCodePage(QStringLiteral("305-555-0101"));
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });

    QTest::mouseClick(page->resendButton(), Qt::LeftButton);
    EXPECT_EQ(registry.calls->calls, QStringList{QStringLiteral("send:305-555-0101")}) << "sent without a code";
    EXPECT_TRUE(page->resending());
    EXPECT_FALSE(page->verifyButton()->hasAction()) << "Verify waits for the resend";
    registry.calls->answerSend(FakeCallRepository::codeSent());
    EXPECT_TRUE(page->verifyButton()->hasAction());
    EXPECT_FALSE(result.has_value());

    QTest::mouseClick(page->verifyButton(), Qt::LeftButton);
    EXPECT_EQ(page->codeField()->errorText(), s().requiredField());
    QTest::keyClicks(page->codeField()->lineEdit(), QStringLiteral("1234567"));
    EXPECT_EQ(page->codeField()->lineEdit()->text(), QStringLiteral("123456"));
    QTest::mouseClick(page->verifyButton(), Qt::LeftButton);
    EXPECT_TRUE(page->verifying());
    EXPECT_TRUE(page->resendButton()->hasAction()) << "Resend stays available while a code is checked";
    registry.calls->answerVerify(Result<bool>::error(badRequest()));
    EXPECT_EQ(SnackBarView::shownIn(&nav) ? SnackBarView::shownIn(&nav)->message() : QString(), s().badRequest());
    EXPECT_EQ(nav.top(), page);
    EXPECT_EQ(page->codeField()->lineEdit()->text(), QStringLiteral("123456"));

    QTest::mouseClick(page->verifyButton(), Qt::LeftButton);
    registry.calls->answerVerify(Result<bool>::success(true));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->toBool());
}

// The whole verification: a code sent leads to the code page with the number
// returned; a number verified already skips it; closing a page ends it.
TEST_F(VerificationPagesTest, TheFlowSkipsTheCodePageForANumberVerifiedAlready)
{
    std::optional<bool> verified;
    VerificationFlow::start(caller, std::nullopt, [&](bool v) { verified = v; });
    auto* number = qobject_cast<VerificationNumberPage*>(nav.top());
    ASSERT_NE(number, nullptr);
    QTest::keyClicks(number->numberField()->lineEdit(), QStringLiteral("3055550101"));
    QTest::mouseClick(number->sendButton(), Qt::LeftButton);
    registry.calls->answerSend(FakeCallRepository::codeSent());
    auto* code = qobject_cast<VerificationCodePage*>(nav.top());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->phoneNumber(), QStringLiteral("305-555-0101"));
    QTest::keyClicks(code->codeField()->lineEdit(), QStringLiteral("123456"));
    QTest::mouseClick(code->verifyButton(), Qt::LeftButton);
    registry.calls->answerVerify(Result<bool>::success(true));
    EXPECT_EQ(verified, true);

    verified.reset();
    VerificationFlow::start(caller, QStringLiteral("305-555-0199"), [&](bool v) { verified = v; });
    number = qobject_cast<VerificationNumberPage*>(nav.top());
    ASSERT_NE(number, nullptr);
    QTest::mouseClick(number->sendButton(), Qt::LeftButton);
    registry.calls->answerSend(FakeCallRepository::alreadyVerified());
    EXPECT_EQ(verified, true);
    EXPECT_EQ(nav.top(), caller) << "no code page";

    verified.reset();
    VerificationFlow::start(caller, std::nullopt, [&](bool v) { verified = v; });
    QTest::keyClick(nav.topView(), Qt::Key_Escape);
    EXPECT_EQ(verified, false);
}
