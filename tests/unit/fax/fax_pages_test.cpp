/*
 * Runs the fax pages as widgets inside an AppNavigator and checks what they show, send and return.
 * A page gets its controller from the registry, the controller's requests land in the held
 * repository, and the test answers them by hand before it looks at fields, snack bars, tabs or the
 * result handed back on closing. Work the pages put off to the event loop is reached with settle()
 * or waitUntil(), so checks that depend on it must come after those calls. Row building is also
 * tested without a page, straight from fax models.
 */
#include "fax_fakes.h"

#include "domain/exceptions/server_exception.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/fax/edit_fax_configuration_page.h"
#include "ui/fax/fax_config_tab_body.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/fax_page.h"
#include "ui/fax/fax_rows.h"
#include "ui/fax/new_fax_page.h"
#include "ui/fax/resend_fax_page.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a visible navigator with a plain widget at the bottom, from which the forms are
// pushed. The registry is declared before nav, so the injector scope exists before the navigator
// does and is torn down after it.
class FaxPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1100, 760);
        caller = new QWidget();
        nav.push(caller);
        nav.show();
    }
    void TearDown() override
    {
        // A message may still be on screen when a test ends, for example after a refused save, so
        // it is dismissed while nav still exists.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
    QString snack() const
    {
        // The cast is needed because snack() is const while shownIn() takes a plain pointer; the
        // view is only read. No snack bar gives an empty string, so an expected message of ""
        // means that nothing is said.
        SnackBarView* view = SnackBarView::shownIn(const_cast<AppNavigator*>(&nav));
        return view ? view->message() : QString();
    }

    FaxRegistry registry;
    AppNavigator nav;
    QWidget* caller = nullptr;
};

// A null name or mail stays unset in the line, which is how the tests describe a line that never
// had one. The id and number are fixed, so the checks can name them.
FaxConfiguration lineNamed(const std::optional<QString>& name, const std::optional<QString>& mail)
{
    FaxConfiguration line;
    line.faxUuid = QStringLiteral("line-1");
    line.faxCallerIdNumber = QStringLiteral("13055550100");
    line.faxCallerIdName = name;
    line.faxEmail = mail;
    return line;
}

}  // namespace

// The edit form: unchanged closes with false and sends nothing; a change
// (the letter case too) is sent and closes with true once saved; a refusal
// keeps the form open with its values; an empty name is refused.
TEST_F(FaxPagesTest, EditFormUnchangedChangedAndFailed)
{
    struct Case {
        const char* what;
        std::optional<QString> startName;
        QString typedName;  // replaces the name; empty keeps it
        QString typedMail;
        // Set only in the cases that expect a request: it is dereferenced when sent is 1 and never
        // looked at when sent is 0.
        std::optional<Result<bool>> answer;
        // Null means that the page did not close by itself, which differs from QVariant(false), a
        // page that closed without a change.
        std::optional<QVariant> result;
        int sent;
        QString message;
        QString nameError;
    };
    const std::vector<Case> cases{
        {"unchanged", QStringLiteral("Front desk"), QString(), QString(), std::nullopt, QVariant(false), 0, QString(),
         QString()},
        {"letter case", QStringLiteral("Front desk"), QStringLiteral("Front Desk"), QString(),
         Result<bool>::success(true), QVariant(true), 1, QString(), QString()},
        {"new e-mail", QStringLiteral("Front desk"), QString(), QStringLiteral("desk@example.com"),
         Result<bool>::success(true), QVariant(true), 1, QString(), QString()},
        {"refused", QStringLiteral("Front desk"), QStringLiteral("Sales"), QString(),
         Result<bool>::error(AppError::of(ServerException(400, QStringLiteral("Invalid fax line")))), std::nullopt,
         1, QStringLiteral("Invalid fax line"), QString()},
        {"no name from the start", std::nullopt, QString(), QString(), std::nullopt, std::nullopt, 0, QString(),
         QStringLiteral("This field is required")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The repository is shared by all the cases, so the queue is emptied here; otherwise entry
        // 0 would be the update of an earlier case.
        registry.faxes->updates.clear();
        std::optional<QVariant> result;
        const FaxConfiguration line = lineNamed(c.startName, QStringLiteral("fax@example.com"));
        auto* page = new EditFaxConfigurationPage(line);
        // The callback writes to a variable of this loop turn, so the page has to be closed before
        // the turn ends. The pop further down takes care of the cases that leave it open.
        NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
        EXPECT_EQ(page->nameText()->text(), c.startName.value_or(QString()));
        EXPECT_EQ(page->emailText()->text(), QStringLiteral("fax@example.com"));
        // An empty string in the table means "leave the field alone", so clearing a field cannot
        // be expressed here. The missing name is tested through startName instead.
        if (!c.typedName.isEmpty()) page->nameText()->setText(c.typedName);
        if (!c.typedMail.isEmpty()) page->emailText()->setText(c.typedMail);
        page->save();
        EXPECT_EQ(int(registry.faxes->updates.size()), c.sent);
        if (c.sent == 1) {
            const FaxConfiguration sent = registry.faxes->updates[0].line;
            EXPECT_EQ(sent.faxUuid, QStringLiteral("line-1"));
            const QString name = c.typedName.isEmpty() ? c.startName.value_or(QString()) : c.typedName;
            // The name has to arrive in both fields of the line, changed or not: in the "new
            // e-mail" case both hold "Front desk" although only the mail was typed.
            EXPECT_EQ(sent.faxCallerIdName, name);
            // What the update request sends as the caller-ID name.
            EXPECT_EQ(sent.faxName, name);
            EXPECT_EQ(sent.faxEmail, c.typedMail.isEmpty() ? QStringLiteral("fax@example.com") : c.typedMail);
            // The callback runs inside this call, so the form has its answer before settle() lets
            // it close.
            registry.faxes->updates[0].answer(*c.answer);
        }
        // The page closes itself on the next turn of the event loop.
        settle();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(snack(), c.message);
        EXPECT_EQ(page->nameField()->errorText().value_or(QString()), c.nameError);
        // A page that gave a result has already left the navigator. Only the forms still open are
        // popped, so that the next case starts from the caller again.
        if (!result) NavigationUtils::pop(caller);
        settle();
        // Without this the message of the "refused" case could still be showing in the next case,
        // which expects none.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
}

// A name is at most 40 characters; the e-mail must be an address.
TEST_F(FaxPagesTest, EditFormLimitsTheNameAndChecksTheMail)
{
    auto* page = new EditFaxConfigurationPage(lineNamed(QStringLiteral("A"), std::nullopt));
    NavigationUtils::push(caller, page);
    page->nameField()->lineEdit()->clear();
    // The text goes in as key presses on the line edit, one character more than fits: of the 41
    // typed, 40 must remain in the controller.
    QTest::keyClicks(page->nameField()->lineEdit(), QString(41, QLatin1Char('n')));
    EXPECT_EQ(page->nameText()->text().size(), 40);
    page->emailText()->setText(QStringLiteral("not-a-mail"));
    page->save();
    EXPECT_EQ(page->emailField()->errorText(), QStringLiteral("Invalid email"));
    // The name is filled in, so the e-mail alone holds the save back, and no update request may
    // have been made.
    EXPECT_TRUE(registry.faxes->updates.empty());
}

// The rows: titles, subtitles, the pill and the actions by status.
TEST(FaxRowsRule, WhatEachRowShows)
{
    struct Case {
        const char* what;
        std::optional<FaxStatus> status;
        // Null and the empty string are separate inputs with the same outcome: the number takes
        // the place of the name as the title.
        std::optional<QString> recipient;
        FaxRow::Leading leading;
        bool pill;
        QList<FaxRow::Action> actions;
        QString title;
        QString subtitle;
    };
    using A = FaxRow::Action;
    // The stored number is 13055550199; the row drops the leading 1 and groups the other ten
    // digits.
    const QString to = QStringLiteral("To: (305) 555-0199");
    // Status 1 is the only one here that takes resend away; 2, 3, 9 and no status at all offer
    // both actions. The pill depends on the status name instead: blank text hides it even though
    // status 1 still sets the leading mark, while the unlisted status 9 gets a pill and no mark.
    // When the number is already the title, the subtitle shrinks to the page count, so the number
    // is not shown twice.
    const std::vector<Case> cases{
        {"in progress", FaxStatus{1, QStringLiteral("in progress")}, QStringLiteral("Ana"),
         FaxRow::Leading::inProgress, true, {A::download}, QStringLiteral("Ana"), to + QStringLiteral(" · 3 pages")},
        {"sent", FaxStatus{2, QStringLiteral("sent")}, QStringLiteral("Ana"), FaxRow::Leading::delivered, true,
         {A::resend, A::download}, QStringLiteral("Ana"), to + QStringLiteral(" · 3 pages")},
        {"failed", FaxStatus{3, QStringLiteral("failed")}, QString(), FaxRow::Leading::failed, true,
         {A::resend, A::download}, to, QStringLiteral("3 pages")},
        {"no status", std::nullopt, std::nullopt, FaxRow::Leading::noStatus, false, {A::resend, A::download}, to,
         QStringLiteral("3 pages")},
        {"blank status name", FaxStatus{1, QStringLiteral("  ")}, QStringLiteral("Ana"), FaxRow::Leading::inProgress,
         false, {A::download}, QStringLiteral("Ana"), to + QStringLiteral(" · 3 pages")},
        {"other status", FaxStatus{9, QStringLiteral("queued")}, QStringLiteral("Ana"), FaxRow::Leading::none, true,
         {A::resend, A::download}, QStringLiteral("Ana"), to + QStringLiteral(" · 3 pages")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaxModel fax;
        fax.faxDestination = QStringLiteral("13055550199");
        // This field is the source of the "3 pages" text in the expected subtitles.
        fax.faxEpoch = 3;
        fax.recipientName = c.recipient;
        fax.status = c.status;
        const FaxRow row = FaxRows::faxOutboxListItem(fax, QStringLiteral("an"));
        EXPECT_EQ(row.leading, c.leading);
        EXPECT_EQ(row.pill.has_value(), c.pill);
        EXPECT_EQ(row.actions, c.actions);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.subtitle, c.subtitle);
        EXPECT_EQ(row.searchText, QStringLiteral("an"));
    }
    // A caller name of blanks counts as no name, so the number becomes the title. Unlike an outbox
    // row, the subtitle still repeats it after "From:", and download is the only action.
    FaxModel received;
    received.faxCallerIdNumber = QStringLiteral("13055550100");
    received.faxCallerIdName = QStringLiteral("  ");
    const FaxRow in = FaxRows::faxInboxListItem(received);
    EXPECT_EQ(in.title, QStringLiteral("(305) 555-0100"));
    EXPECT_EQ(in.subtitle, QStringLiteral("From: (305) 555-0100"));
    EXPECT_EQ(in.actions, (QList<FaxRow::Action>{FaxRow::Action::download}));
    EXPECT_TRUE(in.searchText.isEmpty());
}

// The page: the first load, rows in both tabs, the empty states, and the
// fax lines' empty state only after a load that found none.
TEST_F(FaxPagesTest, PageShowsListsAndEmptyStates)
{
    auto* page = new FaxPage();
    page->resize(1000, 700);
    nav.push(page);
    HeldFaxRepository& repo = *registry.faxes;
    // The first request may come only after the event loop has run, hence the wait. The settle()
    // after it gives a second, unwanted request time to appear before the count is checked.
    ASSERT_TRUE(waitUntil([&] { return !repo.box(false).empty(); }));
    settle();
    ASSERT_EQ(repo.box(false).size(), 1u);
    // Answering the received list makes the controller ask for the sent list and the fax lines
    // within this same call, which is why both are checked below without waiting.
    repo.box(false).back()->answer(Result<QList<FaxModel>>::success(faxesNamed(QStringLiteral("r"), 1, 3)));
    EXPECT_EQ(page->receivedTab()->rows().rowCount(), 3);
    ASSERT_EQ(repo.box(true).size(), 1u);
    repo.box(true).back()->answer(Result<QList<FaxModel>>::success({}));
    EXPECT_TRUE(page->sentTab()->listEmpty());
    EXPECT_TRUE(page->sentTab()->frame()->emptyStateShown());

    // The request for the lines is still open here. An empty state at this point would tell the
    // user there are no lines before anyone knows.
    EXPECT_FALSE(page->configTab()->emptyStateShown());
    ASSERT_EQ(repo.lineAnswers.size(), 1u);
    repo.lineAnswers[0](Result<QList<FaxConfiguration>>::success({}));
    EXPECT_TRUE(page->configTab()->emptyStateShown());

    // A search in the sent tab: its terms, page 1.
    page->tabController()->animateTo(FaxPage::kSentTab);
    page->sentTab()->searchText()->setText(QStringLiteral("ana"));
    page->sentTab()->searchBar()->clearAndSearch();
    EXPECT_EQ(repo.box(true).back()->page, 1);

    // A row's download: the name from the number's digits.
    const QDateTime asked = QDateTime::currentDateTime();
    // The file name carries the time of the call to the second, so the clock is read just before
    // and just after it to bound the names that can be right.
    page->download(faxesNamed(QStringLiteral("r"), 1, 1).first(), true);
    const QDateTime answered = QDateTime::currentDateTime();
    ASSERT_EQ(repo.documents.size(), 1u);
    QStringList names;
    // The start is cut to a whole second so that no second in between is missed. Asked at
    // 09:00:00.900 and answered at 09:00:01.050, the loop accepts 09:00:00 and 09:00:01; starting
    // from .900 it would step to 09:00:01.900, past the end, and reject a name made at 09:00:01.
    for (QDateTime second = asked.addMSecs(-asked.time().msec()); second <= answered; second = second.addSecs(1))
        names << QStringLiteral("13055550100_") + second.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    EXPECT_TRUE(names.contains(repo.documents[0].document.name)) << repo.documents[0].document.name.toStdString();
    EXPECT_EQ(repo.documents[0].document.extension, QStringLiteral(".pdf"));
    EXPECT_EQ(repo.documents[0].id, QStringLiteral("r1"));
    // A fax without an id downloads nothing.
    FaxModel noId;
    page->download(noId, false);
    // The count is still 1, from the download above.
    EXPECT_EQ(repo.documents.size(), 1u);
}

// New fax closed with a destination: the toast, the Sent tab, page 1 again;
// closed without one: nothing.
TEST_F(FaxPagesTest, NewFaxResultMovesToSent)
{
    auto* page = new FaxPage();
    nav.push(page);
    HeldFaxRepository& repo = *registry.faxes;
    // The page may or may not have made its own first request by now, so the count is taken here
    // instead of being assumed to be zero.
    const size_t before = repo.lists.size();
    page->newFaxClosed(QVariant());
    EXPECT_EQ(page->tabController()->index(), FaxPage::kReceivedTab);
    // Compared straight after the call, with no settle() in between, so that a delayed first load
    // of the page is not mistaken for a reaction to the empty result.
    EXPECT_EQ(repo.lists.size(), before);
    page->newFaxClosed(QVariant(QStringLiteral("13055550101")));
    settle();
    EXPECT_EQ(page->tabController()->index(), FaxPage::kSentTab);
    // The count only has to grow, since other loads may run during settle(); the last entry shows
    // that the sent list was asked for from its start.
    ASSERT_GT(repo.lists.size(), before);
    EXPECT_TRUE(repo.lists.back().outbox);
    EXPECT_EQ(repo.lists.back().page, 1);
}

// New fax: the form's checks, then the no-attachment question; "Yes, send
// it" sends "1" and the ten digits from the first fax line.
TEST_F(FaxPagesTest, NewFaxChecksAndAsksWithoutAttachments)
{
    std::optional<QVariant> result;
    auto* page = new NewFaxPage();
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    HeldFaxRepository& repo = *registry.faxes;
    // The form asks for the fax lines on its own, and the answer is held back, so the first send
    // below is tried while no line is known.
    ASSERT_EQ(repo.lineAnswers.size(), 1u);
    page->sendPressed();
    EXPECT_EQ(page->recipientField()->errorText(), QStringLiteral("This field is required"));
    EXPECT_TRUE(repo.sends.empty());

    // The first line in the answer becomes the number the fax is sent from.
    repo.lineAnswers[0](Result<QList<FaxConfiguration>>::success(
        {lineNamed(QStringLiteral("Desk"), std::nullopt)}));
    EXPECT_EQ(page->fromNumber(), QStringLiteral("13055550100"));
    // Typing ten bare digits also tests the field's formatting: 3055550101 turns into 305-555-0101
    // while the keys go in.
    QTest::keyClicks(page->recipientField()->lineEdit(), QStringLiteral("3055550101"));
    EXPECT_EQ(page->recipientText()->text(), QStringLiteral("305-555-0101"));
    page->sendPressed();
    // The question opens as a sheet that may take a few turns of the event loop, so the test waits
    // for it. Nothing may be sent until it is answered.
    ASSERT_TRUE(waitUntil([&] { return page->noAttachmentSheet() != nullptr; }));
    EXPECT_TRUE(repo.sends.empty());
    // The button is looked up by its object name, so the test does not depend on the wording or
    // the language of its label.
    auto* yes = page->noAttachmentSheet()->findChild<QAbstractButton*>(QStringLiteral("FaxSendWithoutAttachments"));
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_EQ(repo.sends.size(), 1u);
    // The dashes are removed and a 1 is put in front: 305-555-0101 is sent as 13055550101. The
    // same form is returned as the page's result after success.
    EXPECT_EQ(repo.sends[0].fax.faxDestination, QStringLiteral("13055550101"));
    EXPECT_EQ(repo.sends[0].fax.faxCallerIdNumber, QStringLiteral("13055550100"));
    EXPECT_TRUE(repo.sends[0].fax.files.isEmpty());
    repo.sends[0].answer(Result<bool>::success(true));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->toString(), QStringLiteral("13055550101"));
}

// Resend: the stored number in the field, sent as "1" and ten digits; a
// fax without id sends nothing.
TEST_F(FaxPagesTest, ResendSendsTheTypedNumber)
{
    FaxModel fax = faxesNamed(QStringLiteral("s"), 1, 1).first();
    fax.notes.reset();
    std::optional<QVariant> result;
    auto* page = new ResendFaxPage(fax);
    NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
    // The stored 13055550199 is shown without its leading 1 and with dashes, the same form a typed
    // number takes.
    EXPECT_EQ(page->recipientText()->text(), QStringLiteral("305-555-0199"));
    // Only eight digits, two short of a full number, so the check has to stop the send before a
    // request is made.
    page->recipientText()->setText(QStringLiteral("305-555-01"));
    page->sendPressed();
    EXPECT_EQ(page->recipientField()->errorText(), QStringLiteral("Invalid phone number for USA"));
    EXPECT_TRUE(registry.faxes->resends.empty());
    page->recipientText()->setText(QStringLiteral("212-555-0123"));
    page->sendPressed();
    ASSERT_EQ(registry.faxes->resends.size(), 1u);
    // The id still names the stored fax, while the destination is the newly typed number and not
    // the one the fax was first sent to.
    EXPECT_EQ(registry.faxes->resends[0].id, QStringLiteral("s1"));
    EXPECT_EQ(registry.faxes->resends[0].destination, QStringLiteral("12125550123"));
    registry.faxes->resends[0].answer(Result<bool>::success(true));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->toString(), QStringLiteral("12125550123"));
}

// A fax the service refuses, or that finds no service: the form stays open
// with what was typed and attached, the reason is said once, nothing is
// returned, and the fax can be sent again.
TEST_F(FaxPagesTest, ARefusedFaxKeepsTheForm)
{
    struct Case {
        const char* what;
        // Chooses the form under test: true opens the resend page, false the new fax page.
        bool resend;
        AppError error;
        QString message;
    };
    const QString badRequest = QStringLiteral("The action could not be completed due to a problem.");
    // The two new fax cases have an empty body, so their text depends on the status alone: 400
    // gives the general sentence, no status the one ending in -1. The two resend cases bring their
    // own text, which must reach the snack bar unchanged.
    const std::vector<Case> cases{
        {"new fax refused", false, AppError::of(ServerException::fromString(400, QByteArray())), badRequest},
        {"new fax without a service", false, AppError::of(ServerException::fromString(std::nullopt, QByteArray())),
         QStringLiteral("Opps !! Sorry, an error has occurred, try later -1")},
        {"resend refused", true, AppError::of(ServerException(422, QStringLiteral("The fax cannot be resent"))),
         QStringLiteral("The fax cannot be resent")},
        {"resend offline",  true,
         AppError(QStringLiteral("An error occurred while attempting to connect to the server. Please check your "
                                 "internet connection")),
         QStringLiteral("An error occurred while attempting to connect to the server. Please check your internet "
                        "connection")},
    };
    // The directory lives until the test ends, so the attached file is there for each case that
    // uses it, and it is removed afterwards.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("contract.pdf"));
    {
        // The inner block closes the file at its end, which writes the content to disk before a
        // form attaches it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
    }
    HeldFaxRepository& repo = *registry.faxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both queues start empty in each case, so requests() can be compared with 1 and then 2.
        // The line answers are not cleared, which is why the new form's callback is taken from the
        // back.
        repo.sends.clear();
        repo.resends.clear();
        std::optional<QVariant> result;
        QWidget* page = nullptr;
        TextEditingController* typed = nullptr;
        // These functions hide the differences between the two pages, so the checks below are
        // written once. They hold a plain pointer to the form and may be called only while it is
        // open.
        std::function<bool()> loading;
        std::function<size_t()> requests;
        std::function<void(const AppError&)> answer;
        std::function<void()> send;
        if (c.resend) {
            auto* form = new ResendFaxPage(faxesNamed(QStringLiteral("s"), 1, 1).first());
            page = form;
            typed = form->recipientText();
            loading = [form] { return form->controller().isLoading(); };
            requests = [&repo] { return repo.resends.size(); };
            answer = [&repo](const AppError& e) { repo.resends.back().answer(Result<bool>::error(e)); };
            send = [form] { form->sendPressed(); };
        } else {
            auto* form = new NewFaxPage();
            page = form;
            // The form has asked for the lines by the time its constructor returns, so this can be
            // answered before the page is pushed. It gives the form a number to send from.
            repo.lineAnswers.back()(Result<QList<FaxConfiguration>>::success({lineNamed(QStringLiteral("Desk"), {})}));
            // With a file attached the form does not ask about missing attachments, so send()
            // leads straight to a request.
            form->controller().addFile(pdf);
            form->nameText()->setText(QStringLiteral("Ana"));
            typed = form->recipientText();
            loading = [form] { return form->controller().isLoading(); };
            requests = [&repo] { return repo.sends.size(); };
            answer = [&repo](const AppError& e) { repo.sends.back().answer(Result<bool>::error(e)); };
            send = [form] { form->sendPressed(); };
        }
        NavigationUtils::push(caller, page, [&](const QVariant& r) { result = r; });
        typed->setText(QStringLiteral("212-555-0123"));
        send();
        // An ASSERT, because answer() takes the last entry of the queue and must not run on an
        // empty one.
        ASSERT_EQ(requests(), 1u);
        EXPECT_TRUE(loading());
        answer(c.error);
        settle();
        // No result and the same page on top together show that the form neither closed nor was
        // replaced.
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(nav.top(), page);
        EXPECT_EQ(snack(), c.message);
        EXPECT_FALSE(loading());
        EXPECT_EQ(typed->text(), QStringLiteral("212-555-0123"));
        // The cast gives null for the resend page, which has no attachment or name checks here.
        if (auto* form = qobject_cast<NewFaxPage*>(page)) {
            EXPECT_EQ(form->attachmentViews().size(), 1);
            EXPECT_EQ(form->nameText()->text(), QStringLiteral("Ana"));
        }
        // A second request shows that the refusal really released the form. It is answered as
        // well, so that nothing is left loading when the page is popped.
        send();
        EXPECT_EQ(requests(), 2u);
        answer(c.error);
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
        // The form never closes itself in these cases. It is popped here, before the variable its
        // result callback refers to goes out of scope.
        NavigationUtils::pop(caller);
        settle();
    }
}

// A list row is built once: painting the list again, or hovering it, builds
// nothing; a new search text, a new list or another language builds the
// rows anew.
TEST_F(FaxPagesTest, TheListBuildsEachRowOnce)
{
    // The tab receives plain pointers to these subjects, so they are declared before it and
    // outlive it.
    BehaviorSubject<QList<FaxModel>> list;
    BehaviorSubject<bool> pageLoading(false);
    BehaviorSubject<bool> fullLoading(false);
    QStringList built;
    FaxListTab::Inputs in;
    in.list = &list;
    in.pageLoading = &pageLoading;
    in.fullLoading = &fullLoading;
    // Each call leaves "id/search" in the log, so the test sees which rows were built, in what
    // order and with which search text.
    in.rowOf = [&built](const FaxModel& fax, const QString& search) {
        built << fax.faxFileUuid.value_or(QString()) + QLatin1Char('/') + search;
        return FaxRows::faxOutboxListItem(fax, search);
    };
    in.emptyTitle = [] { return QStringLiteral("none"); };
    in.emptyInfo = [] { return QString(); };
    FaxListTab tab(in);
    tab.resize(900, 600);
    tab.show();
    list.add(faxesNamed(QStringLiteral("s"), 1, 3));
    // repaint() draws at once instead of waiting for a paint event, and settle() then runs
    // whatever the drawing has queued.
    const auto paint = [&tab] {
        tab.list()->viewport()->repaint();
        settle();
    };
    paint();
    const QStringList first{QStringLiteral("s1/"), QStringLiteral("s2/"), QStringLiteral("s3/")};
    EXPECT_EQ(built, first);
    // Three more paints and a mouse move must leave the log as it was: three entries, one for each
    // fax.
    for (int n = 0; n < 3; ++n) paint();
    QTest::mouseMove(tab.list()->viewport(), QPoint(200, 30));
    paint();
    EXPECT_EQ(built, first);
    EXPECT_FALSE(tab.rowAt(0).dateText.isEmpty());

    built.clear();
    tab.searchText()->setText(QStringLiteral("an"));
    paint();
    // The search text is part of what a row is built from, so a new one makes all three rows out
    // of date.
    EXPECT_EQ(built, (QStringList{QStringLiteral("s1/an"), QStringLiteral("s2/an"), QStringLiteral("s3/an")}));

    built.clear();
    list.add(faxesNamed(QStringLiteral("s"), 1, 4));
    paint();
    // Faxes 1 to 3 come back with the same content and keep their rows; only the added fax is
    // built. A list that arrives again after a refresh therefore costs only its new rows.
    EXPECT_EQ(built, QStringList{QStringLiteral("s4/an")});

    built.clear();
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so an event on the stack is enough and the
    // next paint already works with the change.
    QCoreApplication::sendEvent(&tab, &change);
    paint();
    // The faxes and the search text are the same as before, yet all four rows are built again,
    // because their texts depend on the language.
    EXPECT_EQ(built.size(), 4);
}
