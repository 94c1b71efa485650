#include "domain/exceptions/app_error.h"
#include "domain/repository/message_repository.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/current_strings.h"
#include "support/fakes/call_start_fakes.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/notices/toast_view.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/message/message_template/message_template_bloc.h"
#include "ui/message/message_template/message_template_card.h"
#include "ui/message/message_template/message_template_page.h"

#include <QTest>

#include <deque>
#include <optional>
#include <stdexcept>

namespace {

using Templates = QList<MessageTemplateModel>;

// Template requests wait for the test to answer them.
class HeldTemplateRepository : public MessageRepository {
public:
    std::deque<Answer<Templates>> requests;
    bool throwOnRequest = false;

    void cleanCache() override {}
    void getMessageTemplates(Answer<Templates> answer) override
    {
        if (throwOnRequest) throw std::runtime_error("broken");
        requests.push_back(std::move(answer));
    }
    void answer(const Result<Templates>& result)
    {
        ASSERT_FALSE(requests.empty());
        Answer<Templates> a = std::move(requests.front());
        requests.pop_front();
        a(result);
    }
};

class RecordingErrorLogger : public Logger {
public:
    QStringList errors;
    void log(const QString&) override {}
    void error(const QString& report) override { errors << report; }
};

MessageTemplateModel templ(const QString& title, int length, bool fits)
{
    return MessageTemplateModel{title, QString(length, QLatin1Char('a')), fits};
}

class MessageTemplateBlocTest : public ::testing::Test {
protected:
    std::shared_ptr<HeldTemplateRepository> repo = std::make_shared<HeldTemplateRepository>();
    std::shared_ptr<RecordingErrorLogger> logger = std::make_shared<RecordingErrorLogger>();
    MessageTemplateBloc bloc{repo, logger};
    std::vector<bool> loading;
    Subscription watch = bloc.isLoadingStream().listen([this](const bool& v) { loading.push_back(v); });

    void TearDown() override
    {
        watch.cancel();
        bloc.dispose();
    }
};

TEST_F(MessageTemplateBlocTest, PublishesTheTemplatesWhileTheLoadingFlagIsUp)
{
    EXPECT_FALSE(bloc.templateStream().hasValue()) << "no value before the first load";
    bloc.getTemplates();
    EXPECT_EQ(loading, (std::vector<bool>{false, true}));
    repo->answer(Result<Templates>::success({templ(QStringLiteral("a"), 10, true), templ(QStringLiteral("b"), 400, false)}));
    ASSERT_TRUE(bloc.templateStream().hasValue());
    EXPECT_EQ(bloc.templateStream().value().size(), 2);
    EXPECT_FALSE(bloc.templateStream().value()[1].fits);
    EXPECT_EQ(loading.back(), false);
}

TEST_F(MessageTemplateBlocTest, AnErrorGoesToTheErrorStreamAndKeepsTheTemplates)
{
    bloc.getTemplates();
    repo->answer(Result<Templates>::success({templ(QStringLiteral("a"), 10, true)}));
    bloc.getTemplates();
    repo->answer(Result<Templates>::error(AppError(QStringLiteral("Server said no"))));
    ASSERT_TRUE(bloc.errorMessageStream().hasValue());
    EXPECT_EQ(bloc.errorMessageStream().value(), std::optional<QString>(QStringLiteral("Server said no")));
    EXPECT_EQ(bloc.templateStream().value().size(), 1);
    EXPECT_FALSE(bloc.isLoading());
}

TEST_F(MessageTemplateBlocTest, AnExceptionIsOnlyLogged)
{
    repo->throwOnRequest = true;
    bloc.getTemplates();
    EXPECT_EQ(logger->errors.size(), 1);
    EXPECT_FALSE(bloc.errorMessageStream().hasValue());
    EXPECT_FALSE(bloc.templateStream().hasValue());
    EXPECT_FALSE(bloc.isLoading());
}

TEST_F(MessageTemplateBlocTest, AnAnswerAfterDisposeIsDropped)
{
    bloc.getTemplates();
    bloc.dispose();
    repo->answer(Result<Templates>::success({templ(QStringLiteral("a"), 10, true)}));
    EXPECT_FALSE(bloc.templateStream().hasValue());
}

// The page opened as a sheet over a page of the navigator, with the
// controller of the registry.
class MessageTemplatePageTest : public ::testing::Test {
protected:
    RegistryScope scope;
    std::shared_ptr<HeldTemplateRepository> repo = std::make_shared<HeldTemplateRepository>();
    AppNavigator nav;
    QWidget* home = new QWidget();
    MessageTemplatePage* page = nullptr;
    std::optional<QVariant> result;

    void SetUp() override
    {
        scope.injector().registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
        scope.injector().registerFactory<MessageTemplateBloc>([this](Injector& i) {
            return std::make_shared<MessageTemplateBloc>(repo, i.getLogger());
        });
        nav.push(home);
        nav.resize(900, 700);
        nav.show();
        page = new MessageTemplatePage();
        NavigationUtils::push(home, page, [this](const QVariant& v) { result = v; });
        QCoreApplication::processEvents();
    }
    void TearDown() override { AppToast::dismiss(); }
    bool pageOpen() const { return nav.top() == page && page; }
};

TEST_F(MessageTemplatePageTest, ShowsOneCardPerTemplateTintedByWhetherItFits)
{
    EXPECT_EQ(page->title()->text(), s().selectMessageTemplatePageTitle());
    ASSERT_EQ(repo->requests.size(), 1u) << "loaded once when the page opens";
    EXPECT_TRUE(page->cards().isEmpty());
    repo->answer(Result<Templates>::success(
        {templ(QStringLiteral("Fits"), 320, true), templ(QStringLiteral("Too long"), 321, false)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(page->cards().size(), 2);
    const QuorvixColors& c = QuorvixColorsX::colors(page);
    MessageTemplateCard* fits = page->cards()[0];
    MessageTemplateCard* over = page->cards()[1];
    EXPECT_EQ(fits->model().messageTitle, QStringLiteral("Fits"));
    EXPECT_EQ(fits->backgroundColor(), c.primaryTint);
    EXPECT_EQ(fits->textColor(), c.textPrimary);
    QColor red = c.error;
    red.setAlphaF(0.20);
    EXPECT_EQ(over->backgroundColor(), red);
    EXPECT_EQ(over->titleColor(), c.textDisabled);
    EXPECT_EQ(over->textColor(), c.textDisabled);
    EXPECT_TRUE(waitUntil([&] { return fits->isVisible(); }));
    EXPECT_TRUE(fits->textOverflows()) << "320 letters run over the card's lines";
}

TEST_F(MessageTemplatePageTest, ATemplateOverTheLimitShowsTheToastAndThePageStays)
{
    repo->answer(Result<Templates>::success({templ(QStringLiteral("Long"), 200, false)}));
    QCoreApplication::processEvents();
    ASSERT_EQ(page->cards().size(), 1);
    QTest::mouseClick(page->cards()[0], Qt::LeftButton);
    EXPECT_TRUE(pageOpen());
    EXPECT_FALSE(result.has_value());
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().noTemplateAvailable());
}

TEST_F(MessageTemplatePageTest, AFittingTemplateClosesThePageWithIt)
{
    const MessageTemplateModel chosen = templ(QStringLiteral("Hello"), 20, true);
    repo->answer(Result<Templates>::success({templ(QStringLiteral("Other"), 10, true), chosen}));
    QCoreApplication::processEvents();
    QTest::mouseClick(page->cards()[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->canConvert<MessageTemplateModel>());
    EXPECT_EQ(result->value<MessageTemplateModel>(), chosen);
    EXPECT_EQ(nav.top(), home);
}

TEST_F(MessageTemplatePageTest, ClosedWithoutChoosingItGivesNothing)
{
    NavigationUtils::pop(page);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isValid());
}

TEST_F(MessageTemplatePageTest, AnEmptyListShowsAnEmptyPageAndAnErrorASnackbar)
{
    EXPECT_FALSE(page->loadingLayer()->isHidden()) << "shown while loading";
    repo->answer(Result<Templates>::success({}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->loadingLayer()->isHidden());
    EXPECT_TRUE(page->cards().isEmpty());
    EXPECT_EQ(SnackBarView::shownIn(nav.window()), nullptr);

    // The page asks once; a failure of a second controller's load shows as
    // a snackbar and the page stays.
    auto* second = new MessageTemplatePage();
    NavigationUtils::push(page, second);
    QCoreApplication::processEvents();
    repo->answer(Result<Templates>::error(AppError(QStringLiteral("Server said no"))));
    QCoreApplication::processEvents();
    SnackBarView* bar = SnackBarView::shownIn(nav.window());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Server said no"));
    EXPECT_EQ(nav.top(), second);
    EXPECT_TRUE(second->cards().isEmpty());
}

TEST(MessageTemplateRegistryTest, EveryPageGetsAControllerOfItsOwn)
{
    RegistryScope scope(true);
    auto a = scope.injector().getNewBloc<MessageTemplateBloc>();
    auto b = scope.injector().getNewBloc<MessageTemplateBloc>();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
}

}  // namespace
