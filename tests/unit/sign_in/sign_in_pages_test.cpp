/*
 * Tests the sign-in, splash and password-reset pages by typing and clicking on real widgets inside
 * a navigator, and the sign-in layout and its controls by themselves. A registry created before
 * the pages supplies the fakes their requests reach; a test plays the service by calling a
 * callback the user repository has kept, then looks at the widgets, the notices and the top of the
 * navigator. Pages that are replaced are deleted later, so tests hold them in a `QPointer` and
 * wait for it to become null. The language, the toast and the held first frame lie outside a
 * single fixture, so tests that change the language set it back to English.
 */
#include "sign_in_registry.h"
#include "support/current_strings.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/forgot_password/forgot_password.h"
#include "ui/home/home_page.h"
#include "ui/login/brand_panel.h"
#include "ui/base/text/tx_text.h"
#include "ui/login/phone_wave.h"
#include "ui/login/desktop_login_layout.h"
#include "ui/login/form_panel.h"
#include "ui/login/login_field.h"
#include "ui/login/login_header.h"
#include "ui/login/login_link.h"
#include "ui/login/login_page.h"
#include "ui/login/login_submit_button.h"
#include "ui/splash/splash_page.h"
#include "utils/first_frame.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The snack bar is looked up by window, so a widget inside the page will do. With none shown the
// result is an empty string, which fails a comparison with a real message.
QString snackbarText(QWidget* page)
{
    SnackBarView* view = SnackBarView::shownIn(page->window());
    return view ? view->message() : QString();
}

// The sign-in page alone on a navigator, as the splash leaves it.
class LoginPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1200, 800);
        page = new LoginPage();
        nav.push(page);
        nav.show();
    }
    void TearDown() override
    {
        // A rejection leaves its snack bar on the navigator; it is taken down while the navigator
        // still exists.
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }

    // The keys go through the line edit as a user's would, so its length limit applies and the
    // text is added to what is already there.
    void type(LoginField* field, const QString& text) { QTest::keyClicks(field->lineEdit(), text); }
    void press(LoginField* field, Qt::Key key = Qt::Key_Return) { QTest::keyClick(field->lineEdit(), key); }
    // Needs the deferred login that the fake has by default. It ends with the password accepted
    // and the code form open.
    void signInAsTwoFactorUser()
    {
        type(page->emailField(), QStringLiteral("sam@acme.test"));
        type(page->passwordField(), QStringLiteral("secret"));
        press(page->passwordField());
        (*registry.users->pendingLogin)(Result<LoginModel>::success(loginModel(true, false)));
    }

    // Declared first, so that it exists before the page is created and is destroyed after the
    // navigator and its pages.
    SignInRegistry registry;
    AppNavigator nav;
    // Becomes null when the navigator deletes the page, which is how a test sees that it is gone.
    QPointer<LoginPage> page;
};

} // namespace

// "Sign in" waits for an e-mail that is not only blanks and a password; the
// e-mail validator (no blanks) still rejects one with surrounding blanks.
TEST_F(LoginPageTest, SignInIsEnabledByTheFieldsAndTheValidatorsGuardTheRequest)
{
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::disabled);
    type(page->emailField(), QStringLiteral("   "));
    type(page->passwordField(), QStringLiteral("secret"));
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::disabled);

    // Typing appends, so the blanks have to go first.
    page->emailField()->lineEdit()->clear();
    type(page->emailField(), QStringLiteral(" ana@acme.test "));
    // Surrounding blanks do not keep the button disabled; the validator turns the address down
    // when it is submitted.
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::enabled);
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    EXPECT_EQ(page->emailField()->errorText(), s().notValidEmail());
    EXPECT_TRUE(registry.users->calls.isEmpty()) << "nothing is sent";

    // Enter in the e-mail field does nothing; in the password field it submits.
    page->emailField()->lineEdit()->clear();
    type(page->emailField(), QStringLiteral("ana@acme.test"));
    press(page->emailField());
    EXPECT_TRUE(registry.users->calls.isEmpty());
    press(page->passwordField());
    EXPECT_EQ(registry.users->calls, QStringList{QStringLiteral("login:ana@acme.test")});
    // The message from the rejected attempt is gone once a valid address is submitted.
    EXPECT_FALSE(page->emailField()->errorText().has_value());
}

// While the request runs the button is busy and Enter sends nothing more; a
// rejection shows its message and leaves the form as it was.
TEST_F(LoginPageTest, BusyWhileRunningAndARejectionKeepsTheForm)
{
    type(page->emailField(), QStringLiteral("ana@acme.test"));
    type(page->passwordField(), QStringLiteral("wrong"));
    // The fake keeps the answer back, so the busy state lasts until the callback below is called.
    press(page->passwordField());
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::busy);
    EXPECT_EQ(page->signInButton()->cursor().shape(), Qt::WaitCursor);
    // Tries both ways to submit, the key and the button, against the one request already running.
    press(page->passwordField());
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    EXPECT_EQ(registry.users->calls.size(), 1);

    (*registry.users->pendingLogin)(Result<LoginModel>::error(s().notValidCredentials()));
    EXPECT_EQ(snackbarText(page), s().notValidCredentials());
    // Enabled at once, because both fields still hold their text.
    EXPECT_EQ(page->signInButton()->state(), LoginSubmitButton::State::enabled);
    EXPECT_EQ(page->emailField()->lineEdit()->text(), QStringLiteral("ana@acme.test"));
    EXPECT_EQ(page->passwordField()->lineEdit()->text(), QStringLiteral("wrong"));
    EXPECT_FALSE(page->showsSecondFactor());
    EXPECT_EQ(nav.top(), page);
}

// The code form: "Send Code" waits for six characters, Enter with fewer shows
// the validator's message, the trusted-device row and box both set the
// choice, and the choice at submission is what is sent.
TEST_F(LoginPageTest, TheSecondFactorFormAndTheTrustedDeviceChoice)
{
    signInAsTwoFactorUser();
    ASSERT_TRUE(page->showsSecondFactor());
    EXPECT_TRUE(page->codeField()->isVisible());
    // The filter keeps entries containing "set", which picks out the three first-run writes and
    // skips the "initialInstallation" question.
    EXPECT_EQ(registry.configs->calls.filter(QStringLiteral("set")), QStringList()) << "no first-run writes yet";

    type(page->codeField(), QStringLiteral("12345"));
    EXPECT_EQ(page->sendCodeButton()->state(), LoginSubmitButton::State::disabled);
    // Enter reaches the validator even though the button is disabled, which is how the message for
    // a short code appears.
    press(page->codeField());
    EXPECT_EQ(page->codeField()->errorText(), s().notValidTwoFactorCode());
    // The one call is the password sign-in.
    EXPECT_EQ(registry.users->calls.size(), 1) << "nothing sent";

    // Adds to the five characters already there: "12345" and "67" would make seven, and the field
    // stops at "123456".
    type(page->codeField(), QStringLiteral("67"));
    EXPECT_EQ(page->codeField()->lineEdit()->text(), QStringLiteral("123456")) << "at most six characters";
    EXPECT_EQ(page->sendCodeButton()->state(), LoginSubmitButton::State::enabled);

    EXPECT_FALSE(page->trustDevice());
    // Clicks the row near its right end; this has to change both the page's choice and the tick in
    // the box.
    QTest::mouseClick(page->trustedDeviceRow(), Qt::LeftButton, {}, QPoint(page->trustedDeviceRow()->width() - 10, 8));
    EXPECT_TRUE(page->trustDevice());
    EXPECT_TRUE(page->trustedDeviceBox()->isChecked());
    page->trustedDeviceBox()->click();
    EXPECT_FALSE(page->trustDevice());
    // The third change, after on and off, leaves the choice on, so the request below has to end in
    // "trust".
    QTest::mouseClick(page->trustedDeviceRow(), Qt::LeftButton, {}, QPoint(page->trustedDeviceRow()->width() - 10, 8));

    QTest::mouseClick(page->sendCodeButton(), Qt::LeftButton);
    EXPECT_EQ(registry.users->calls.last(), QStringLiteral("twoFactorCheckCode:123456:trust"));
    (*registry.users->pendingCode)(Result<LoginModel>::error(s().notValidTwoFactorCode()));
    EXPECT_EQ(snackbarText(page), s().notValidTwoFactorCode());
    EXPECT_TRUE(page->showsSecondFactor()) << "the code form stays, with its code";
    EXPECT_EQ(page->codeField()->lineEdit()->text(), QStringLiteral("123456"));
    EXPECT_TRUE(page->trustDevice());
}

// A completed sign-in replaces the page with the home shell.
TEST_F(LoginPageTest, ACompletedSignInOpensTheHomeShell)
{
    signInAsTwoFactorUser();
    type(page->codeField(), QStringLiteral("424242"));
    press(page->codeField());
    (*registry.users->pendingCode)(Result<LoginModel>::success(loginModel(true, true)));
    EXPECT_NE(qobject_cast<HomePage*>(nav.top()), nullptr);
    // The home shell took the page's place; had it been pushed on top, the depth would be 2.
    EXPECT_EQ(nav.depth(), 1);
    // The page is deleted after the answer has been handled, so the event loop has to run first.
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); }));
    EXPECT_EQ(registry.configs->sipCall, true);
    EXPECT_EQ(registry.configs->disaCall, false);
}

// "Forgot password?" opens the password-reset page as a sheet.
TEST_F(LoginPageTest, TheForgotPasswordLinkOpensTheResetSheet)
{
    QTest::mouseClick(page->forgotPasswordLink(), Qt::LeftButton);
    EXPECT_EQ(nav.topKind(), AppNavigator::RouteKind::Sheet);
    EXPECT_NE(qobject_cast<ForgotPassword*>(nav.top()), nullptr);
    EXPECT_EQ(page->forgotPasswordLink()->cursor().shape(), Qt::PointingHandCursor);
}

// A language change re-texts the page and leaves typed text alone.
TEST_F(LoginPageTest, ALanguageChangeRetextsThePage)
{
    type(page->emailField(), QStringLiteral("ana@acme.test"));
    CustomLocalizationsDelegate().load(AppLocale::spanish());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page, &change);
    // The search goes through the whole tree below the page, so nested labels and fields receive
    // the event too.
    for (QWidget* w : page->findChildren<QWidget*>()) QCoreApplication::sendEvent(w, &change);
    // Read while Spanish is current, because `s()` gives the texts of the language loaded at that
    // moment.
    const QString spanishTitle = s().loginWelcomeBack();
    const QString spanishFooter = s().loginProtectedBy();
    // Back to English before the checks, so that a failing one does not leave Spanish for later
    // tests. The page gets no event this time and keeps its Spanish texts.
    CustomLocalizationsDelegate().load(AppLocale::english());
    // If both languages had the same title, finding it on the page would prove nothing.
    EXPECT_NE(spanishTitle, s().loginWelcomeBack());
    QStringList titles;
    for (const LoginHeader* header : page->findChildren<LoginHeader*>()) titles << header->title();
    EXPECT_TRUE(titles.contains(spanishTitle)) << titles.join(QStringLiteral(", ")).toStdString();
    // Only the start is compared, as the year follows the text.
    EXPECT_TRUE(page->loginLayout()->formPanel()->footerText().startsWith(spanishFooter));
    EXPECT_EQ(page->emailField()->lineEdit()->text(), QStringLiteral("ana@acme.test"));
}

// --- The layout

TEST(DesktopLoginLayoutTest, BothPanelsFrom880AndTheCompactFormBelow)
{
    DesktopLoginLayout layout(new QWidget());
    layout.resize(880, 700);
    layout.show();
    EXPECT_TRUE(layout.brandPanel()->isVisible());
    EXPECT_EQ(layout.brandPanel()->width(), 458) << "52 % of 880 is 457.6";
    // The form takes what the rounded brand panel leaves: 880 - 458 = 422.
    EXPECT_EQ(layout.formPanel()->geometry(), QRect(458, 0, 422, 700));
    EXPECT_FALSE(layout.formPanel()->compact());
    EXPECT_FALSE(layout.formPanel()->logoRow()->isVisible());

    // One pixel below the limit the brand panel disappears and the form fills the full width with
    // its own logo row.
    layout.resize(879, 700);
    EXPECT_FALSE(layout.brandPanel()->isVisible());
    EXPECT_EQ(layout.formPanel()->geometry(), QRect(0, 0, 879, 700));
    EXPECT_TRUE(layout.formPanel()->compact());
    EXPECT_TRUE(layout.formPanel()->logoRow()->isVisible());

    EXPECT_EQ(layout.formPanel()->footerText(),
              s().loginProtectedBy() + QStringLiteral(" · ") + QString::number(QDate::currentDate().year()));
    EXPECT_EQ(layout.brandPanel()->texts().size(), 8);
}

// The phone wave never covers a word: at the sizes the sign-in page takes,
// in both languages, it stands clear of every text (where its lines are) or
// stays hidden; at a usual window size it shows.
TEST(DesktopLoginLayoutTest, ThePhoneWaveStandsClearOfTheTexts)
{
    // With `shown` true the wave has to be visible. With false it may be either, and the overlap
    // is checked if it is visible.
    struct Case {
        QSize window;
        bool shown;
    };
    const Case cases[] = {{{1280, 800}, true}, {{1920, 1080}, true}, {{960, 680}, false}, {{880, 700}, false},
                          {{1100, 900}, false}, {{1440, 900}, true}};
    for (const AppLocale& locale : {AppLocale::english(), AppLocale::spanish()}) {
        CustomLocalizationsDelegate().load(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2x%3").arg(locale.languageCode).arg(c.window.width()).arg(c.window.height()).toStdString());
            // A new layout for each size and language, so nothing carries over from the previous
            // case.
            DesktopLoginLayout layout(new QWidget());
            layout.resize(c.window);
            layout.show();
            // Lets pending layout work finish before positions are read.
            QCoreApplication::processEvents();
            BrandPanel* panel = layout.brandPanel();
            const PhoneWave* wave = panel->phoneWave();
            if (c.shown) {
                EXPECT_TRUE(wave->isVisible());
            }
            if (!wave->isVisible()) continue;
            EXPECT_TRUE(panel->rect().contains(wave->geometry()));
            for (const TXText* text : panel->findChildren<TXText*>()) {
                const QFontMetrics metrics(text->textFont());
                const QStringList lines = text->visibleLines(text->width());
                int widest = 0;
                for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
                // Widget geometry is relative to the parent, so the comparison relies on the texts
                // and the wave sharing one parent.
                const QRect words(text->geometry().topLeft(), QSize(widest, text->height()));
                EXPECT_FALSE(words.intersects(wave->geometry())) << text->text().toStdString();
            }
        }
    }
    // The loop ends in Spanish, and the language is shared with the tests that follow.
    CustomLocalizationsDelegate().load(AppLocale::english());
}

// The brand panel, and the top 40 pixels of the form panel where the form
// leaves them free, move the window; the rest of the form panel does not.
TEST(DesktopLoginLayoutTest, ThePanelsMoveTheWindow)
{
    DesktopLoginLayout layout(new QWidget());
    layout.resize(1000, 700);
    layout.move(100, 100);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    // Presses at `from`, moves 30 right and 20 down with the button held, releases, and tells
    // whether the window changed its position.
    const auto dragged = [&](QWidget* panel, QPoint from) {
        const QPoint start = layout.pos();
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        // Built by hand so that it carries the left button as held; `QTest::mouseMove` takes no
        // button.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 20)), panel->mapToGlobal(QPointF(from + QPoint(30, 20))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, from + QPoint(30, 20));
        const bool moved = layout.pos() != start;
        // Puts the window back, so each drag starts from the same place.
        layout.move(start);
        return moved;
    };
    EXPECT_TRUE(dragged(layout.brandPanel(), QPoint(200, 600)));
    // Ten pixels down lies inside the 40 pixel strip; 400 in the next check lies far below it.
    EXPECT_TRUE(dragged(layout.formPanel(), QPoint(200, 10)));
    EXPECT_FALSE(dragged(layout.formPanel(), QPoint(10, 400)));
}

TEST(LoginFieldTest, AnObscuredFieldStartsHiddenAndTheEyeSwitchesIt)
{
    // Declared before the field that is given its address, so it outlives the field.
    TextEditingController text(QStringLiteral("secret"));
    LoginField::Options options;
    options.obscure = true;
    LoginField field(&text, options);
    EXPECT_TRUE(field.hidden());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    field.eyeButton()->click();
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    field.eyeButton()->click();
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    // Switching twice changes how the text is shown, not the text.
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("secret"));
}

// Idle, focused (with its ring) and in error (thicker while focused).
TEST(LoginFieldTest, TheBorderFollowsFocusAndError)
{
    TextEditingController text;
    LoginField::Options options;
    options.validator = TXValidator::required();
    LoginField field(&text, options);
    field.show();
    EXPECT_FALSE(field.border().hasRing());
    EXPECT_EQ(field.border().side().color, QColor(0xE5E8F0));
    // Keyboard focus goes to a widget in the active window, so activation is asked for first.
    field.activateWindow();
    field.lineEdit()->setFocus();
    // The window becomes active (and the field takes the focus) once the
    // platform has handled the activation, later on a loaded machine.
    QUORVIX_NEEDS(waitUntil([&] { return field.lineEdit()->hasFocus(); }, 5000), "no keyboard focus on this platform");
    EXPECT_TRUE(field.border().hasRing());
    EXPECT_EQ(field.border().side().color, QColor(0x4F46E5));
    // The text is empty, so the validator's message comes back and the field goes into its error
    // state.
    EXPECT_EQ(field.validate(), s().requiredField());
    // The field still has the focus, but the error takes the ring away and shows the focus by
    // width instead, 1.5 against 1.0.
    EXPECT_FALSE(field.border().hasRing());
    EXPECT_EQ(field.border().side(), (RingBorder::Side{1.5, QColor(0xDC2626)}));
    field.lineEdit()->clearFocus();
    // Losing the focus thins the border and leaves the error in place.
    EXPECT_EQ(field.border().side(), (RingBorder::Side{1.0, QColor(0xDC2626)}));
}

// A button without an action is disabled, one with an action is enabled, and `setBusy` blocks the
// action without removing it. Cursor, opacity and glow follow the state.
TEST(LoginSubmitButtonTest, OnlyTheEnabledButtonRuns)
{
    int runs = 0;
    LoginSubmitButton button(QStringLiteral("Sign in"));
    // The height includes the room in which the glow is drawn.
    button.resize(300, LoginSubmitButton::kHeight + LoginSubmitButton::kGlowRoom);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.state(), LoginSubmitButton::State::disabled);
    EXPECT_EQ(button.cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_DOUBLE_EQ(button.fillOpacity(), 0.7);
    EXPECT_FALSE(button.hasGlow());

    button.setAction([&] { ++runs; });
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(button.hasGlow());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    button.setBusy(true);
    EXPECT_EQ(button.state(), LoginSubmitButton::State::busy);
    EXPECT_EQ(button.cursor().shape(), Qt::WaitCursor);
    EXPECT_DOUBLE_EQ(button.fillOpacity(), 0.85);
    EXPECT_FALSE(button.hasGlow());
    // The action is still set, so the unchanged count shows that being busy is what stops the
    // click.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

// --- The splash page

TEST(SplashPageTest, ReleasesTheFirstFrameAndLeadsWhereTheControllerDecides)
{
    for (const bool resumes : {false, true}) {
        SignInRegistry registry;
        // Both passes start after the first run is over, so the stored session is what decides
        // between the two pages.
        registry.configs->newInstallation = false;
        if (resumes) {
            // Resuming takes three answers: a stored sign-in, a successful refresh and the token's
            // information. Without them the splash leads to the sign-in page.
            registry.users->storedToken = Result<std::optional<LoginModel>>::success(loginModel(false, false));
            registry.users->refreshSecurityTokenAnswer = true;
            registry.users->refreshTokenInfoAnswer = Result<std::optional<Token>>::success(Token{QStringLiteral("t")});
        }
        bool shown = false;
        // The callback is kept until the first frame is released, so `shown` tells whether the
        // splash did that.
        FirstFrame::hold([&] { shown = true; });
        AppNavigator nav;
        nav.resize(1000, 700);
        QPointer<SplashPage> splash = new SplashPage();
        nav.push(splash);
        nav.show();
        EXPECT_TRUE(waitUntil([&] { return splash.isNull(); }));
        EXPECT_TRUE(shown);
        if (resumes) {
            EXPECT_NE(qobject_cast<HomePage*>(nav.top()), nullptr);
        } else {
            EXPECT_NE(qobject_cast<LoginPage*>(nav.top()), nullptr);
        }
        EXPECT_EQ(nav.depth(), 1);
    }
}

// The calls page asks for its list while the home shell is built; the
// repository sends its request at the next turn of the event loop. That
// request goes out before the home shell is laid out and shown in place of
// the splash, so that its answer can arrive during that work.
TEST(SplashPageTest, TheHomeShellsFirstRequestGoesOutBeforeItIsShown)
{
    // Sends as the real repository does: once the event loop turns.
    struct SendingLater : HeldCallRepository {
        // Has to be set before the first request, since calling an empty function throws.
        std::function<void()> onSend;
        void getCalls(const QString& text, Answer<CallList> answer, bool isPaginate, bool refresh) override
        {
            // The base class takes the answer callback first; the notice of sending follows once
            // the event loop turns.
            HeldCallRepository::getCalls(text, std::move(answer), isPaginate, refresh);
            QTimer::singleShot(0, [this] { onSend(); });
        }
    };
    SignInRegistry registry;
    auto calls = std::make_shared<SendingLater>();
    // Put in place before the splash is created, so that the home shell it opens asks this
    // repository.
    registry.calls = calls;
    registry.configs->newInstallation = false;
    registry.users->storedToken = Result<std::optional<LoginModel>>::success(loginModel(false, false));
    registry.users->refreshSecurityTokenAnswer = true;
    registry.users->refreshTokenInfoAnswer = Result<std::optional<Token>>::success(Token{QStringLiteral("t")});
    FirstFrame::hold([] {});
    AppNavigator nav;
    nav.resize(1000, 700);
    std::optional<bool> splashShownAtSend;
    calls->onSend = [&] {
        // Records the first request alone; later ones find a value and leave it.
        if (!splashShownAtSend) splashShownAtSend = qobject_cast<SplashPage*>(nav.top()) != nullptr;
    };
    nav.push(new SplashPage());
    nav.show();

    // Stops here if nothing was sent, as the next line dereferences the optional.
    ASSERT_TRUE(waitUntil([&] { return splashShownAtSend.has_value(); }));
    EXPECT_TRUE(*splashShownAtSend) << "the home shell was shown before its first request went out";
    // The other half of the order: the home shell does appear, after the request.
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<HomePage*>(nav.top()) != nullptr; }));
    EXPECT_EQ(nav.depth(), 1);
}

// --- The password-reset page

class ForgotPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nav.resize(1200, 800);
        // A bare widget takes the place of the sign-in page below the sheet, since these tests
        // need just something to return to.
        login = new QWidget();
        nav.push(login);
        nav.show();
        page = new ForgotPassword();
        NavigationUtils::push(login, page);
    }
    void TearDown() override
    {
        // The current toast is reached through a static function, so one left over would be seen
        // by the next test.
        AppToast::dismiss();
        if (SnackBarView* view = SnackBarView::shownIn(&nav)) view->dismiss();
    }
    // Clears the field before typing and clicks the button even when there is nothing to type, so
    // an empty address can be submitted.
    void send(const QString& email)
    {
        page->emailField()->lineEdit()->clear();
        QTest::keyClicks(page->emailField()->lineEdit(), email);
        QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    }

    SignInRegistry registry;
    AppNavigator nav;
    QWidget* login = nullptr;
    QPointer<ForgotPassword> page;
};

TEST_F(ForgotPasswordTest, InvalidAddressesAreNotSent)
{
    send(QString());
    EXPECT_EQ(page->emailField()->errorText(), s().requiredField());
    // Something is typed this time, so the message changes from the required-field text to the
    // invalid-address text.
    send(QStringLiteral("ana@"));
    EXPECT_EQ(page->emailField()->errorText(), s().notValidEmail());
    EXPECT_TRUE(registry.users->calls.isEmpty());
}

TEST_F(ForgotPasswordTest, ARejectionKeepsThePageAndSuccessClosesItWithAToast)
{
    send(QStringLiteral("ana@acme.test"));
    EXPECT_TRUE(page->busy());
    (*registry.users->pendingReset)(Result<bool>::error(s().notNetworkConnect()));
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(snackbarText(page), s().notNetworkConnect());
    EXPECT_EQ(nav.top(), page);
    EXPECT_EQ(page->emailField()->lineEdit()->text(), QStringLiteral("ana@acme.test"));

    // Sends again without retyping, which relies on the address having stayed in the field.
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    (*registry.users->pendingReset)(Result<bool>::success(true));
    // Stops the test before a missing toast is dereferenced.
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().forgotPasswordNotification());
    EXPECT_EQ(nav.top(), login) << "the sign-in page is shown again";
    EXPECT_EQ(registry.users->calls,
              (QStringList{QStringLiteral("resetPasswordRequest:ana@acme.test"),
                           QStringLiteral("resetPasswordRequest:ana@acme.test")}));
}

// Escape while the request runs closes the sheet; the late answer shows nothing.
TEST_F(ForgotPasswordTest, ClosedWhileSendingShowsNoToastLater)
{
    send(QStringLiteral("ana@acme.test"));
    QTest::keyClick(nav.topView(), Qt::Key_Escape);
    EXPECT_EQ(nav.top(), login);
    // Waits until the page is really deleted, so the answer that follows arrives with no page
    // left.
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); }));
    (*registry.users->pendingReset)(Result<bool>::success(true));
    EXPECT_EQ(AppToast::current(), nullptr);
}
