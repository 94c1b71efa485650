// The lists that load again by themselves once the service answers, each
// with the rule that a list the service refused (a 4xx answer) is not asked
// again: asking would only repeat the refusal.
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/sample_quality_monitor.h"
#include "ui/call_history/call_bloc.h"
#include "unit/contact_pages/contact_pages_fakes.h"
#include "unit/fax/fax_fakes.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One list: its first load fails with `failure`, then two samples in which
// the service answered come; how many times the list was asked again.
struct RefusedListCase {
    const char* name;
    std::function<int(const AppError& failure)> askedAgain;
};

class RefusedListsTest : public ::testing::TestWithParam<RefusedListCase> {};

int callsAskedAgain(const AppError& failure)
{
    CallStartJournal journal;
    auto calls = std::make_shared<HeldCallRepository>();
    auto bloc = std::make_shared<CallBloC>(calls, std::make_shared<SilentLogger>(),
                                           std::make_shared<JournalDisaCallManager>(journal),
                                           std::make_shared<FakeAccessManager>(),
                                           std::make_shared<JournalConfigsRepository>(journal),
                                           std::make_shared<JournalPermissions>(journal));
    auto monitor = std::make_shared<SampleQualityMonitor>();
    bloc->reloadWhenServiceAnswers(monitor);
    bloc->getCalls();
    calls->answerCalls(0, Result<CallRepository::CallList>::error(failure));
    monitor->serviceAnswers();
    monitor->serviceAnswers();
    const int asked = static_cast<int>(calls->callRequests.size());
    bloc->dispose();
    return asked;
}

// The fax page's three lists load together; only `failing` fails.
enum class FaxList { received, sent, lines };

int faxAskedAgain(FaxList failing, const AppError& failure)
{
    using Faxes = Result<QList<FaxModel>>;
    using Lines = Result<QList<FaxConfiguration>>;
    auto repo = std::make_shared<HeldFaxRepository>();
    auto bloc = std::make_shared<FaxBloC>(repo, std::make_shared<SilentLogger>());
    auto monitor = std::make_shared<SampleQualityMonitor>();
    bloc->reloadWhenServiceAnswers(monitor);
    bloc->loadInitialData();
    repo->box(false).back()->answer(failing == FaxList::received ? Faxes::error(failure) : Faxes::success({}));
    repo->box(true).back()->answer(failing == FaxList::sent ? Faxes::error(failure) : Faxes::success({}));
    repo->lineAnswers.back()(failing == FaxList::lines ? Lines::error(failure) : Lines::success({}));
    const size_t before = repo->lists.size() + repo->lineAnswers.size();
    monitor->serviceAnswers();
    monitor->serviceAnswers();
    const int asked = static_cast<int>(repo->lists.size() + repo->lineAnswers.size() - before);
    bloc->dispose();
    return asked;
}

int businessContactsAskedAgain(const AppError& failure)
{
    ContactPagesRegistry registry;
    auto bloc = std::make_shared<CallContactsBloC>(registry.logger, registry.contacts, registry.disa, registry.utils,
                                                   registry.calls, registry.roles, registry.configs,
                                                   registry.permissions);
    bloc->reloadWhenServiceAnswers(registry.quality);
    bloc->getQuorvixContacts(QString(), true);
    registry.contacts->lists.front().answer(Result<QList<QuorvixContact>>::error(failure));
    registry.contacts->lists.clear();
    registry.quality->serviceAnswers();
    registry.quality->serviceAnswers();
    const int asked = static_cast<int>(registry.contacts->lists.size());
    bloc->dispose();
    return asked;
}

AppError refusal(int status)
{
    return AppError::of(
        ServerException::validationError(status, QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not allowed")}}));
}

}  // namespace

// A list that failed on the way (no connection, the service busy) is asked
// again once the service answers; one the service refused is not, whatever
// the refusal.
TEST_P(RefusedListsTest, AListTheServiceRefusedIsNotAskedAgain)
{
    const RefusedListCase& c = GetParam();
    EXPECT_EQ(c.askedAgain(AppError::of(SocketException(QStringLiteral("Connection refused")))), 1)
        << "a list that could not load loads again once the service answers";
    EXPECT_EQ(c.askedAgain(AppError::of(ServerException(503, QStringLiteral("Busy")))), 1);
    for (const int status : {400, 403, 404, 422})
        EXPECT_EQ(c.askedAgain(refusal(status)), 0) << "asked again after the service refused it with " << status;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefusedListsTest,
    ::testing::Values(RefusedListCase{"Calls", callsAskedAgain},
                      RefusedListCase{"ReceivedFaxes",
                                      [](const AppError& e) { return faxAskedAgain(FaxList::received, e); }},
                      RefusedListCase{"SentFaxes", [](const AppError& e) { return faxAskedAgain(FaxList::sent, e); }},
                      RefusedListCase{"FaxLines", [](const AppError& e) { return faxAskedAgain(FaxList::lines, e); }},
                      RefusedListCase{"BusinessContacts", businessContactsAskedAgain}),
    [](const ::testing::TestParamInfo<RefusedListCase>& info) { return std::string(info.param.name); });
