// What one account leaves to the next in one run of the program, against
// the local test service: the whole program as a user drives it (sign-in
// page, home shell, conversations, settings), two accounts of one domain
// signing in one after the other, and what the last run left at a start.
#include "sign_in_fixture.h"

#include "di/injector.h"
#include "domain/repository/message_repository.h"
#include "support/child_test.h"
#include "support/prepared_copy_child.h"
#include "support/wait.h"
#include "ui/home/home_page.h"
#include "ui/login/login_field.h"
#include "ui/login/login_page.h"
#include "ui/login/login_submit_button.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/settings/settings_entry_row.h"
#include "ui/settings/settings_page.h"
#include "utils/image_util.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

namespace {

struct HandOverAccount {
    const char* email;
    const char* password;
    const char* code;  // empty: no second factor
};

// Both are staff of the demo domain: they see the same conversations.
const HandOverAccount kHandOverDemo{"demo@quorvix.test", "Demo-Passw0rd", ""};
const HandOverAccount kHandOverSecure{"secure@quorvix.test", "Secure-Passw0rd", "424242"};
const char* kAliceConversation = "cv-sms-0001";
const char* kOtherConversation = "cv-wa-0002";

class AccountHandOverTest : public SignInFixture {
protected:
    AccountHandOverTest() : SignInFixture(QStringLiteral("QuorvixHandOverTest-")) {}

    // Signs in on the sign-in page shown now; the session gets its own copy
    // of the domain's conversations (tests beside it keep theirs).
    HomePage* signIn(const HandOverAccount& account)
    {
        LoginPage* login = waitForPage<LoginPage>();
        if (!login) return nullptr;
        type(login->emailField(), QString::fromLatin1(account.email));
        type(login->passwordField(), QString::fromLatin1(account.password));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        if (*account.code) {
            if (!waitUntil([&] { return login->showsSecondFactor(); }, kPageWaitMs)) return nullptr;
            type(login->codeField(), QString::fromLatin1(account.code));
            QTest::mouseClick(login->sendCodeButton(), Qt::LeftButton);
        }
        HomePage* home = waitForPage<HomePage>();
        if (home) isolateConversations();
        return home;
    }
};

} // namespace

// Dana types to Alice Archer and picks a file without sending, signs out in
// Settings while the conversation is still open in its pane, and Sam signs in
// in the same run: Alice's conversation shows Sam an empty composer, without
// Dana's file. Then Sam types and picks, and opens another conversation
// before signing out, so that his draft is kept with no screen holding it:
// after his sign-out Dana sees none of it.
TEST_F(AccountHandOverTest, AnUnsentDraftStaysWithTheAccountItWasTypedIn)
{
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    const QString quote = picked.filePath(QStringLiteral("quote.pdf"));
    {
        QFile f(quote);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    start();
    const auto messages = [] { return Injector::instance()->getDependency<MessageRepository>(); };
    const QString aliceId = QString::fromLatin1(kAliceConversation);
    struct Turn {
        const HandOverAccount& account;
        const char* typed;
        bool keptBeforeSignOut;  // another conversation opened: the draft kept, no screen holds it
    };
    for (const Turn& turn : {Turn{kHandOverDemo, "Dana's unsent words", false},
                             Turn{kHandOverSecure, "Sam's unsent words", true}, Turn{kHandOverDemo, "", false}}) {
        SCOPED_TRACE(turn.account.email);
        HomePage* home = signIn(turn.account);
        ASSERT_NE(home, nullptr);
        EXPECT_FALSE(messages()->draftOf(aliceId)) << "nothing kept of the account before";
        QPointer<ConversationPage> alice = openConversation(home, aliceId);
        ASSERT_NE(alice, nullptr);
        EXPECT_EQ(alice->composerText().toStdString(), "") << "nothing typed by the account before";
        EXPECT_TRUE(alice->controller().attachedFilesStream().value().isEmpty());
        if (!*turn.typed) break;
        alice->setComposerText(QString::fromUtf8(turn.typed));
        alice->controller().attachFile(quote);
        ASSERT_EQ(alice->controller().attachedFilesStream().value().size(), 1);
        if (turn.keptBeforeSignOut) {
            ASSERT_NE(openConversation(home, QString::fromLatin1(kOtherConversation)), nullptr);
            ASSERT_TRUE(waitUntil([&] { return alice.isNull(); }, kPageWaitMs)) << "Alice's screen closed";
            const std::optional<ConversationDraft> kept = messages()->draftOf(aliceId);
            ASSERT_TRUE(kept) << "the draft is kept for the account";
            EXPECT_EQ(kept->text.toStdString(), turn.typed);
        }

        // Settings → Sign out.
        openSlot(home, HomeTab::settings);
        SettingsPage* settings = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                settings = qobject_cast<SettingsPage*>(home->pageAt(static_cast<int>(HomeTab::settings)));
                return settings && settings->entryRow(SettingsPage::Entry::logout);
            },
            kPageWaitMs));
        if (!turn.keptBeforeSignOut) ASSERT_TRUE(alice) << "the conversation is still open when the account signs out";
        settings->entryRow(SettingsPage::Entry::logout)->click();
        ASSERT_NE(waitForPage<LoginPage>(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return alice.isNull(); }, kPageWaitMs)) << "the pages went with the home shell";
    }
    EXPECT_TRUE(QFileInfo::exists(quote)) << "the user's own file stays";
}

// A run that prepared a picture to be sent and was killed before it ended:
// its lock is left behind. It says where the copy is.
TEST_F(AccountHandOverTest, ChildPreparesAPictureAndIsKilled)
{
    QUORVIX_CHILD_ONLY();
    useParentDataFolder();
    preparePictureAndSayWhere();
    if (HasFatalFailure()) return;
    ::kill(::getpid(), SIGKILL);
}

// Another copy of the program is started on this computer and shows the
// sign-in page.
TEST_F(AccountHandOverTest, ChildAnotherCopyStarts)
{
    QUORVIX_CHILD_ONLY();
    useParentDataFolder();
    start();
    ASSERT_NE(waitForPage<LoginPage>(), nullptr);
}

// The prepared picture copies a run still held when it ended (a draft's, one
// being sent when it was killed) are gone once the program has started
// again; those of a copy of the program still running, about to be sent,
// stay.
TEST_F(AccountHandOverTest, AtStartTheCopiesOfAnEndedRunGoAndThoseOfARunningCopyStay)
{
    QTemporaryDir picked;
    ASSERT_TRUE(picked.isValid());
    const QString picture = picked.filePath(QStringLiteral("IMG_0001.png"));
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));
    }
    // This process is a running copy with a picture prepared to be sent.
    const QString mine = ImageUtil::compressImage(picture, 50);
    ASSERT_TRUE(ImageUtil::isPrepared(mine));

    QProcessEnvironment env = parentDataFolderEnvironment();
    env.insert(QStringLiteral("QUORVIX_PICTURE"), picture);
    const ChildTestRun killed = runChildTest(QStringLiteral("AccountHandOverTest.ChildPreparesAPictureAndIsKilled"),
                                             kPageWaitMs, env);
    const QString left = preparedCopyOf(killed);
    ASSERT_FALSE(left.isEmpty()) << killed.output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(left));

    const ChildTestRun other = runChildTest(QStringLiteral("AccountHandOverTest.ChildAnotherCopyStarts"),
                                            3 * kPageWaitMs, parentDataFolderEnvironment());
    ASSERT_TRUE(other.ended && other.exitCode == 0) << other.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(left).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(mine)) << "the running copy's picture was removed under it";

    // This copy of the program starts again: its own copy stays too.
    start();
    ASSERT_NE(waitForPage<LoginPage>(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_EQ(QImage(mine).size(), QSize(32, 24));
    EXPECT_TRUE(ImageUtil::removePrepared(mine));
}
