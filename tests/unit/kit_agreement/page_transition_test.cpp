#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_page_transition.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/common/navigation/page_picture.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ButtonPage : public QWidget {
public:
    ButtonPage()
    {
        auto* l = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("Go"), this);
        l->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QPushButton* button;
    int clicks = 0;
};

// A page that paints its own picture for the transition; counts what it paints.
class PicturedPage : public ButtonPage, public PagePicture {
public:
    Paint picture() const override
    {
        ++pictures;
        auto painted = this->painted;
        return [painted](QPainter& p, const QRect& area) {
            ++*painted;
            p.fillRect(area, Qt::darkCyan);
        };
    }
    mutable int pictures = 0;
    int paints = 0;
    std::shared_ptr<int> painted = std::make_shared<int>(0);

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

DesktopPageTransition* transitionOf(const AppNavigator& nav)
{
    return nav.findChild<DesktopPageTransition*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// A full-window page change runs the page transition over the new page, which
// takes clicks from the start; the transition ends and goes.
TEST(PageTransitionTest, ReplacingThePageRunsATransitionThatLeavesTheNewPageLive)
{
    AppNavigator nav;
    nav.resize(900, 600);
    nav.push(new ButtonPage());
    nav.show();
    EXPECT_EQ(transitionOf(nav), nullptr) << "the first page has nothing to come in over";

    auto* next = new ButtonPage();
    ASSERT_TRUE(NavigationUtils::pushReplacement(nav.top(), next));
    QPointer<DesktopPageTransition> transition = transitionOf(nav);
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->isVisible());
    EXPECT_TRUE(transition->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(transition->geometry(), nav.rect());

    QTest::mouseClick(next->button, Qt::LeftButton);
    EXPECT_EQ(next->clicks, 1) << "the new page is live under the transition";

    EXPECT_TRUE(waitUntil([&] { return transition.isNull(); }));
}

TEST(PageTransitionTest, SignOutToOnePageAlsoTransitions)
{
    AppNavigator nav;
    nav.resize(900, 600);
    nav.push(new ButtonPage());
    nav.show();
    auto* signIn = new ButtonPage();
    ASSERT_TRUE(NavigationUtils::pushAndRemoveUntil(nav.top(), signIn));
    EXPECT_NE(transitionOf(nav), nullptr);
    EXPECT_EQ(nav.depth(), 1);
}

// A page alone on screen that paints its own picture leaves with that picture:
// the window is not rendered into an image first. Anything else on screen
// (here a sheet over the page) is grabbed as it is.
TEST(PageTransitionTest, APageThatPaintsItsOwnPictureIsNotGrabbed)
{
    struct Row {
        const char* name;
        bool sheetAbove;
        bool ownPicture;
    };
    for (const Row row : {Row{"alone", false, true}, Row{"under_a_sheet", true, false}}) {
        SCOPED_TRACE(row.name);
        AppNavigator nav;
        nav.resize(900, 600);
        auto* leaving = new PicturedPage();
        std::shared_ptr<int> painted = leaving->painted;
        nav.push(leaving);
        nav.show();
        ASSERT_TRUE(waitUntil([&] { return leaving->paints > 0; }));
        if (row.sheetAbove) NavigationUtils::push(leaving, new ButtonPage());
        const int paintsBefore = leaving->paints;

        if (row.sheetAbove) {
            // The whole window changes: the page and its sheet go together.
            ASSERT_TRUE(NavigationUtils::pushAndRemoveUntil(nav.top(), new ButtonPage()));
        } else {
            ASSERT_TRUE(NavigationUtils::pushReplacement(leaving, new ButtonPage()));
        }
        QPointer<DesktopPageTransition> transition = transitionOf(nav);
        ASSERT_NE(transition, nullptr);
        if (row.ownPicture) {
            EXPECT_EQ(leaving->pictures, 1);
            EXPECT_EQ(leaving->paints, paintsBefore) << "the page was rendered for a grab";
            EXPECT_TRUE(waitUntil([&] { return *painted > 0; })) << "the transition paints the page's picture";
        } else {
            EXPECT_EQ(leaving->pictures, 0);
        }
        EXPECT_TRUE(waitUntil([&] { return transition.isNull(); }));
    }
}

// Its picture zooms and fades out over its duration.
TEST(PageTransitionTest, ProgressRunsFromZeroToOne)
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    QPixmap picture(400, 300);
    picture.fill(Qt::red);
    QPointer<DesktopPageTransition> transition = new DesktopPageTransition(picture, &host);
    EXPECT_DOUBLE_EQ(transition->progress(), 0.0);
    transition->start();
    EXPECT_TRUE(waitUntil([&] { return transition.isNull() || transition->progress() > 0.0; }));
    EXPECT_TRUE(waitUntil([&] { return transition.isNull(); }));
}

// A page replaces its own route: with another route above it (a sheet opened
// meanwhile), the new page takes its place underneath and the top stays.
TEST(PageTransitionTest, APageUnderAnotherRouteIsReplacedInPlace)
{
    AppNavigator nav;
    nav.resize(900, 600);
    QPointer<ButtonPage> splash = new ButtonPage();
    nav.push(splash);
    nav.show();
    auto* sheetPage = new ButtonPage();
    NavigationUtils::push(splash, sheetPage);

    auto* signIn = new ButtonPage();
    ASSERT_TRUE(NavigationUtils::pushReplacement(splash, signIn));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), sheetPage) << "the route above stays on top";
    EXPECT_EQ(signIn->parentWidget(), &nav);
    EXPECT_TRUE(signIn->isVisible()) << "under a sheet the page stays visible";
    EXPECT_EQ(transitionOf(nav), nullptr) << "nothing changed on screen";
    EXPECT_TRUE(waitUntil([&] { return splash.isNull(); }));

    NavigationUtils::pop(sheetPage);
    EXPECT_EQ(nav.top(), signIn);
}
