/*
 * Checks that language and theme changes reach windows that are already open, and how both
 * settings behave at start-up and when the program ends. The fixture puts fake preferences and a
 * fake call manager in place and resets the shared controllers around each of its tests, since
 * those outlive a test. A test typically builds a QuorvixApp, changes the language or theme
 * through its controller, then reads widgets, the strings table or AnimatedAppTheme. Texts are
 * expected right after the call, while the final colours must be waited for. The last two tests
 * form a pair: one runs the other in a child process to see how it exits.
 */
#include "app.h"
#include "platform/core/platform_services.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/language_controller.h"
#include "res/strings/toolkit_localizations.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/theme_controller.h"
#include "sip/desktop/desktop_incoming_call_window.h"
#include "support/child_test.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_sip_call_manager.h"
#include "support/fakes/fake_tray_service.h"
#include "support/fakes/fake_window_manager.h"
#include "support/registry_scope.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/fax_rows.h"
#include "utils/desktop/desktop_app_window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Three days back: a list row shows the weekday, in the language's words.
const QDateTime kThreeDaysBack = QDateTime::currentDateTime().addDays(-3);

// Builds the expected label from an explicit language, so neither the default locale nor a
// widget's locale can influence it. Qt's Spanish day names are lower case, hence the sentence
// casing.
QString weekday(QLocale::Language language)
{
    return desktopSentenceCase(QLocale(language).toString(kThreeDaysBack, QStringLiteral("ddd")));
}

// A page as screens build them: its texts come from the strings table, and
// its date label in the view's language, read again on a language change.
class FormPage : public QWidget {
public:
    FormPage()
    {
        auto* layout = new QVBoxLayout(this);
        title = new QLabel(this);
        field = new QLineEdit(this);
        date = new QLabel(this);
        layout->addWidget(title);
        layout->addWidget(field);
        layout->addWidget(date);
        // Last, because retext() writes to all three widgets created above.
        retext();
    }
    // Reads stringsBase afresh on each call, so the same code serves the first fill and later
    // switches. It sets the field's placeholder and never its text, which is why typed input
    // survives. The date label passes itself to desktopRelativeDate, so the label must already
    // exist.
    void retext()
    {
        title->setText(CustomLocalizationsDelegate::stringsBase->phoneNumber());
        field->setPlaceholderText(CustomLocalizationsDelegate::stringsBase->searchSenderHint());
        date->setText(desktopRelativeDate(date, kThreeDaysBack));
    }
    QLabel* title;
    QLineEdit* field;
    QLabel* date;

protected:
    void changeEvent(QEvent* event) override
    {
        // Setting texts here raises no further LanguageChange, so this does not recurse. The base
        // class still gets the event afterwards.
        if (event->type() == QEvent::LanguageChange) retext();
        QWidget::changeEvent(event);
    }
};

class LiveSwitchTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, after the test's own references to the fakes
    // are released.
    RegistryScope scope{true};
    std::shared_ptr<FakeSipCallManager> calls = std::make_shared<FakeSipCallManager>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();

    void SetUp() override
    {
        PlatformServices services;
        services.preferences = prefs;
        PlatformServices::install(services);
        // The factory captures the fixture, so it may run only while the test lives. It hands out
        // the same object each time, the one held in calls.
        scope.injector().replaceSingletonForTesting<SipCallManager>([this](Injector&) { return calls; });
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
    }
    // Undoes each process-wide change a test may have made: theme, strings table, Qt's own texts
    // and default locale. Skipping one would let a Spanish or dark test change the outcome of the
    // next.
    void TearDown() override
    {
        ThemeController::instance().resetForTesting();
        LanguageController::instance().resetForTesting();
        // The false applies light at once. A change still animating here would break the next test
        // that expects light colours from the start.
        AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
        CustomLocalizationsDelegate().load(AppLocale::english());
        ToolkitLocalizations::load(AppLocale::english());
        QLocale::setDefault(AppLocale::english().toQLocale());
        // Replaces whatever value the card stream last held with an empty one, so no card carries
        // over to the next test.
        DesktopIncomingCallWindow::instance().cardStream().add(std::nullopt);
    }
};

TEST_F(LiveSwitchTest, SpanishAndDarkWhileASheetIsOpenKeepInputAndRetextViews)
{
    QuorvixApp root;
    root.resize(1000, 700);
    root.show();
    auto* page = new FormPage();
    root.navigator()->push(page);
    page->field->setText(QStringLiteral("555 0100"));
    // setText() leaves the cursor at the end, position 8 of "555 0100". Moving it to 3 makes a
    // later rewrite of the field visible, even one that puts back the same text.
    page->field->setCursorPosition(3);

    // A window of its own rather than a page of the navigator, so the switch has to reach a second
    // top-level window too. Its parent, root, deletes it.
    auto* sheet = new QDialog(&root);
    auto* sheetPage = new FormPage();
    (new QVBoxLayout(sheet))->addWidget(sheetPage);
    sheet->show();
    sheetPage->field->setText(QStringLiteral("half-typed note"));
    // Fixes the English starting point. Without it the Spanish checks could not show that anything
    // changed.
    ASSERT_EQ(page->title->text(), QStringLiteral("Phone Number"));
    ASSERT_EQ(page->date->text(), weekday(QLocale::English));

    LanguageController::instance().setLanguage(QStringLiteral("es"));
    ThemeController::instance().setMode(ThemeMode::dark);
    // Views made before the change take the new language: their dates (the
    // rows of every list read them this way) are Spanish too.
    EXPECT_EQ(page->locale().language(), QLocale::Spanish);
    // The test runs no event loop between the switch and these checks, so the new texts must be in
    // place when setLanguage() returns.
    EXPECT_EQ(page->date->text(), weekday(QLocale::Spanish));
    EXPECT_EQ(sheetPage->date->text(), weekday(QLocale::Spanish));
    EXPECT_EQ(desktopLanguageOf(root.navigator()), QStringLiteral("es"));

    // Re-texted at once, input and open pages untouched.
    EXPECT_EQ(page->title->text(), QStringLiteral("Número de teléfono"));
    EXPECT_EQ(page->field->placeholderText(), QStringLiteral("Buscar..."));
    EXPECT_EQ(sheetPage->title->text(), QStringLiteral("Número de teléfono"));
    EXPECT_EQ(page->field->text(), QStringLiteral("555 0100"));
    EXPECT_EQ(page->field->cursorPosition(), 3);
    EXPECT_EQ(sheetPage->field->text(), QStringLiteral("half-typed note"));
    EXPECT_TRUE(sheet->isVisible());
    // The test pushed one page, so a depth of 2 means one page below it and none added or dropped
    // by the switch.
    EXPECT_EQ(root.navigator()->depth(), 2);
    EXPECT_EQ(root.navigator()->top(), page);

    // The theme animates to dark; the dialog background follows popupBackground.
    EXPECT_TRUE(AnimatedAppTheme::instance().isAnimating());
    // target() is dark as soon as the mode is set, while current() gets there only when the
    // animation ends.
    EXPECT_EQ(AnimatedAppTheme::instance().target().colors, QuorvixColors::dark());
    // An ASSERT, because the colours checked below are final only once the animation has stopped.
    ASSERT_TRUE(waitUntil([] { return !AnimatedAppTheme::instance().isAnimating(); }));
    EXPECT_EQ(AnimatedAppTheme::instance().current().colors, QuorvixColors::dark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#121827")));
    // Compared as plain text, so the lower-case hex digits matter here. The QColor checks around
    // it compare values, where case makes no difference.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QDialog, QMessageBox { background-color: #1b2337")));
    // The dialog has its own background, different from the application's window colour #121827
    // checked above.
    EXPECT_EQ(sheet->palette().color(QPalette::Window), QColor(QStringLiteral("#1B2337")));
    EXPECT_EQ(page->field->text(), QStringLiteral("555 0100"));
    EXPECT_TRUE(sheet->isVisible());

    // And back: English texts again.
    LanguageController::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(sheetPage->title->text(), QStringLiteral("Phone Number"));
    EXPECT_EQ(sheetPage->date->text(), weekday(QLocale::English));
    EXPECT_EQ(page->locale().language(), QLocale::English);
    EXPECT_EQ(sheetPage->field->text(), QStringLiteral("half-typed note"));
}

// A list that keeps its rows (the fax lists) makes them again in the new
// language: their dates read in it.
TEST_F(LiveSwitchTest, AListMadeBeforeASwitchShowsItsDatesInTheNewLanguage)
{
    // The tab's inputs hold the addresses of these three subjects. Declaring them before root
    // destroys them after it, so they outlive the widgets that read them.
    BehaviorSubject<QList<FaxModel>> faxes;
    BehaviorSubject<bool> pageLoading(false);
    BehaviorSubject<bool> fullLoading(false);
    QuorvixApp root;
    root.resize(1000, 700);
    root.show();
    FaxListTab::Inputs in;
    in.list = &faxes;
    in.pageLoading = &pageLoading;
    in.fullLoading = &fullLoading;
    // Uses the real inbox row builder, so the date text under test is the one the fax list shows.
    in.rowOf = [](const FaxModel& fax, const QString&) { return FaxRows::faxInboxListItem(fax); };
    in.emptyTitle = [] { return QString(); };
    in.emptyInfo = [] { return QString(); };
    auto* tab = new FaxListTab(in);
    root.navigator()->push(tab);
    FaxModel fax;
    fax.faxFileUuid = QStringLiteral("f1");
    fax.faxCallerIdNumber = QStringLiteral("13055550100");
    fax.faxDate = kThreeDaysBack;
    faxes.add({fax});
    // Lets queued work run before the first row is read. After the language switches below there
    // is no such call: the rows must be made again within setLanguage() itself.
    QCoreApplication::processEvents();
    ASSERT_EQ(tab->rowAt(0).dateText, weekday(QLocale::English));

    LanguageController::instance().setLanguage(QStringLiteral("es"));
    EXPECT_EQ(tab->rowAt(0).dateText, weekday(QLocale::Spanish));
    LanguageController::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(tab->rowAt(0).dateText, weekday(QLocale::English));
}

TEST_F(LiveSwitchTest, ThemeChangeAnimatesFromTheOldColoursToTheNew)
{
    QuorvixApp root;
    ASSERT_EQ(AnimatedAppTheme::instance().current().colors, QuorvixColors::light());
    std::vector<QColor> steps;
    auto connection = QObject::connect(&AnimatedAppTheme::instance(), &AnimatedAppTheme::themeApplied,
                                       [&] { steps.push_back(AnimatedAppTheme::instance().current().colors.primary); });
    ThemeController::instance().setMode(ThemeMode::dark);
    // No jump: the change starts from the old colours and heads for the new ones.
    EXPECT_TRUE(AnimatedAppTheme::instance().isAnimating());
    EXPECT_EQ(AnimatedAppTheme::instance().current().colors.primary, QColor(QStringLiteral("#1D4ED8")));
    EXPECT_EQ(AnimatedAppTheme::instance().target().colors, QuorvixColors::dark());
    ASSERT_TRUE(waitUntil([] { return !AnimatedAppTheme::instance().isAnimating(); }));
    // The connection has no receiver object that would end it, and its lambda writes to the local
    // steps. Left connected, it could be called by the setMode() in TearDown, after the vector is
    // gone.
    QObject::disconnect(connection);
    // back() on an empty vector is undefined, so at least one step must be recorded first.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), QColor(QStringLiteral("#5B8BF7")));
    // Every step lies between the two colours (#1D4ED8 → #5B8BF7).
    for (const QColor& c : steps) {
        // Each channel of the new colour is higher than the old one, so the old value is the lower
        // bound and the new the upper: red 29 to 91, green 78 to 139, blue 216 to 247. A halfway
        // step near (60, 109, 232) passes; a curve that overshoots the target fails.
        EXPECT_TRUE(c.red() >= 0x1D && c.red() <= 0x5B && c.green() >= 0x4E && c.green() <= 0x8B && c.blue() >= 0xD8 &&
                    c.blue() <= 0xF7)
            << c.name().toStdString();
    }
}

// The order of the calls is the point. Loading the controllers leaves the strings table English,
// and building QuorvixApp switches it to Spanish. The tray labels are still expected in English
// after that.
TEST_F(LiveSwitchTest, StartUpWithSpanishSavedKeepsTheTrayEnglish)
{
    prefs->values.insert(QStringLiteral("app_language"), QStringLiteral("es"));
    prefs->values.insert(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    auto tray = std::make_shared<FakeTrayService>();
    DesktopAppWindow window(std::make_shared<FakeWindowManager>(), tray);

    // Steps 2, 6 and 7 of start-up, then the root view.
    window.init();
    ThemeController::instance().load();
    LanguageController::instance().load();
    EXPECT_EQ(CustomLocalizationsDelegate::stringsBase->languageCode(), QStringLiteral("en"))
        << "texts read before the root view loads the language are English";
    QuorvixApp root;
    EXPECT_EQ(CustomLocalizationsDelegate::stringsBase->languageCode(), QStringLiteral("es"));
    EXPECT_FALSE(AnimatedAppTheme::instance().isAnimating()) << "the first theme is applied without animation";
    EXPECT_EQ(AnimatedAppTheme::instance().current().colors, QuorvixColors::dark());
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Quorvix"));

    // An ASSERT, because the lines below index up to items[2].
    ASSERT_EQ(tray->items.size(), 3u);
    EXPECT_EQ(tray->items[0].label, QStringLiteral("Open Quorvix"));
    EXPECT_EQ(tray->items[2].label, QStringLiteral("Quit Quorvix"));
}

// Runs in a child process: a theme change is still animating when the
// program ends (the test returns, the application and then the process's
// static objects are destroyed).
TEST(ThemeAnimationChild, ProgramEndsMidAnimation)
{
    QUORVIX_CHILD_ONLY();
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    // Starts from light, set without animation, so there is a real change to animate. This is a
    // plain TEST because the fixture's TearDown would set the theme again before the program ends.
    AnimatedAppTheme::instance().setMode(ThemeMode::dark, true);
    ASSERT_TRUE(AnimatedAppTheme::instance().isAnimating());
    std::printf("ending mid-animation\n");
    // The parent searches the output for this line. Flushing now keeps it from being lost in the
    // buffer if the process dies while shutting down.
    std::fflush(stdout);
}

TEST(ThemeAnimationTest, QuittingDuringAThemeChangeEndsCleanly)
{
    const ChildTestRun run = runChildTest(QStringLiteral("ThemeAnimationChild.ProgramEndsMidAnimation"));
    const QString& output = run.output;
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended) << output.toStdString();
    // Exit code 0 alone proves little, as a run in which no test matched could also return it. The
    // marker shows that the child got as far as the running animation.
    ASSERT_TRUE(output.contains(QStringLiteral("ending mid-animation"))) << output.toStdString();
    // A crash while static objects are destroyed comes after the test has passed, so it shows only
    // in how the process exits.
    EXPECT_EQ(run.status, QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output.toStdString();
}

} // namespace
