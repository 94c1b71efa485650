/*
 * Checks the colour tables, how a widget finds the table that applies to it, how a theme becomes a
 * Qt palette and style sheet, how menu icons are drawn and how a list gets its scroll bars. The
 * table tests walk the light and dark tables through the member pointers of allSlots(). The widget
 * tests build small parent-child trees, mark the middle widget and ask for the colours below and
 * above it. They share the AnimatedAppTheme singleton, so a test that changes its mode has to put
 * light back before it ends.
 */
#include "res/theme/animated_app_theme.h"
#include "res/theme/app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "res/theme/web_menu_icon_view.h"
#include "support/wait.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

QColor hex(const char* value)
{
    return QColor(QString::fromLatin1(value));
}

TEST(QuorvixColorsTest, PalettesHoldTheTableValuesInSlotOrder)
{
    // Stops the test here on a wrong count, because the loop below indexes slots 0 to 35.
    ASSERT_EQ(QuorvixColors::allSlots().size(), 36u);
    // A set drops duplicates, so 36 names left means that no two slots share a name.
    std::set<std::string> names(QuorvixColors::slotNames().begin(), QuorvixColors::slotNames().end());
    EXPECT_EQ(names.size(), 36u);
    // Each slot is written once: filling slot i with a marker changes only that field.
    for (size_t i = 0; i < 36; ++i) {
        QuorvixColors table = QuorvixColors::light();
        // The marker must differ from every light colour: a slot already holding (1, 2, 3) would
        // count as unchanged. Two entries pointing at the same field still give 1 here; an entry
        // missing from the list is what the size check catches.
        table.*QuorvixColors::allSlots()[i] = QColor(1, 2, 3);
        int changed = 0;
        for (const auto slot : QuorvixColors::allSlots()) changed += (table.*slot != QuorvixColors::light().*slot);
        EXPECT_EQ(changed, 1) << QuorvixColors::slotNames()[i];
    }
    EXPECT_STREQ(QuorvixColors::slotNames()[0], "primary");
    EXPECT_STREQ(QuorvixColors::slotNames()[35], "chatPatternTint");

    EXPECT_EQ(QuorvixColors::light().primary, hex("#1D4ED8"));
    EXPECT_EQ(QuorvixColors::dark().primary, hex("#5B8BF7"));
    EXPECT_EQ(QuorvixColors::fallback().primary, hex("#0C4393"));
    EXPECT_EQ(QuorvixColors::fallback().textPrimary, hex("#4D4D4D"));
    EXPECT_EQ(QuorvixColors::dark().popupBackground, hex("#1B2337"));
    // #AARRGGBB: alpha first.
    const QColor tint = QuorvixColors::light().primaryTint;
    EXPECT_EQ(tint.alpha(), 0x1F);
    // rgb() reports alpha as 0xFF whatever the colour holds, so the mask leaves just the RGB part
    // to compare.
    EXPECT_EQ(tint.rgb() & 0xFFFFFF, 0x1D4ED8u);
    EXPECT_EQ(QuorvixColors::dark().scrim.alpha(), 0xC8);
}

TEST(QuorvixColorsTest, LerpMovesEverySlotBetweenTheTables)
{
    const QuorvixColors& light = QuorvixColors::light();
    const QuorvixColors& dark = QuorvixColors::dark();
    EXPECT_EQ(light.lerp(&dark, 0.0), light);
    EXPECT_EQ(light.lerp(&dark, 1.0), dark);
    const QuorvixColors half = light.lerp(&dark, 0.5);
    // #1D4ED8 → #5B8BF7: (29+91)/2, (78+139)/2, (216+247)/2 rounded.
    EXPECT_EQ(half.primary, QColor(60, 109, 232));
    // Alpha moves as well: #1F1D4ED8 → #2E5B8BF7.
    EXPECT_EQ(half.primaryTint.alpha(), 39);
    for (const auto slot : QuorvixColors::allSlots()) {
        // The integer division truncates while lerp rounds, so a difference of 1 is allowed: 29
        // and 92 would give 60 here and 61 from lerp.
        EXPECT_LE(std::abs((half.*slot).red() - ((light.*slot).red() + (dark.*slot).red()) / 2), 1);
    }
    // Without another table the receiver comes back unchanged.
    EXPECT_EQ(dark.lerp(nullptr, 0.7), dark);
}

TEST(QuorvixColorsTest, ViewsUnderAStockThemeReadTheFallback)
{
    QWidget sheet;
    auto* list = new QWidget(&sheet);
    auto* row = new QWidget(list);
    // The mark goes on the list, not on the row, so the row has to find it through its parent.
    QuorvixColorsX::markStockTheme(list);
    EXPECT_EQ(QuorvixColorsX::colors(row).primary, hex("#0C4393"));
    EXPECT_EQ(QuorvixColorsX::colors(row).textPrimary, hex("#4D4D4D"));
    // Comparing addresses shows that the unmarked parent gets the current theme's own table, not
    // an equal copy, and that a mark does not spread upwards.
    EXPECT_EQ(&QuorvixColorsX::colors(&sheet), &AnimatedAppTheme::instance().current().colors);
}

TEST(AppThemeTest, ThemesCarryTheirPaletteAndMapOntoQt)
{
    const AppThemeData light = AppTheme::light();
    const AppThemeData dark = AppTheme::dark();
    EXPECT_EQ(light.colors, QuorvixColors::light());
    EXPECT_EQ(dark.colors, QuorvixColors::dark());
    // primaryColor is a separate value from colors.primary: in the light theme it is #0C4393,
    // while the table's primary is #1D4ED8.
    EXPECT_EQ(light.primaryColor, hex("#0C4393"));
    EXPECT_EQ(dark.scaffoldBackground, hex("#121827"));
    EXPECT_EQ(dark.colorScheme.onError, QColor(Qt::black));

    const QPalette palette = dark.palette();
    EXPECT_EQ(palette.color(QPalette::Window), hex("#121827"));
    EXPECT_EQ(palette.color(QPalette::WindowText), dark.colors.textPrimary);
    EXPECT_EQ(palette.color(QPalette::Highlight), dark.colors.primary);
    EXPECT_EQ(palette.color(QPalette::ToolTipBase), dark.colors.popupBackground);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), dark.colors.textDisabled);

    // The style sheet is generated from the table: dialogs on popupBackground,
    // buttons in primary, outlined borders at 28 %.
    const QString sheet = dark.styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("QDialog, QMessageBox { background-color: #1b2337")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton { background-color: #5b8bf7")));
    // #5B8BF7 is 91, 139, 247, and 28 % of 255 is 71.4, written as 71.
    EXPECT_TRUE(sheet.contains(QStringLiteral("rgba(91, 139, 247, 71)")));
    // The dark popup colour must not turn up in the light sheet, which would mean a colour fixed
    // in the text instead of taken from the table.
    EXPECT_FALSE(light.styleSheet().contains(QStringLiteral("#1b2337")));
}

class WebMenuIconTest : public ::testing::TestWithParam<WebMenuIcon> {};

// Runs once per icon listed in the instantiation below; a new WebMenuIcon is covered only after it
// is added there.
TEST_P(WebMenuIconTest, DrawsOnlyInTheGivenColour)
{
    const QImage image = WebMenuIconView::render(GetParam(), hex("#DC2626"), 24);
    ASSERT_EQ(image.size(), QSize(24, 24));
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++drawn;
            // Edge pixels are partly transparent, and their channels can be off by rounding if the
            // image stores premultiplied colour, so the exact comparison is kept to opaque pixels.
            if (c.alpha() == 255) {
                EXPECT_EQ(c.rgb() & 0xFFFFFF, 0xDC2626u) << x << "," << y;
            }
        }
    }
    // Without a minimum, a blank image would pass, since the loop would have compared nothing.
    EXPECT_GT(drawn, 20);
    // svgDocument() takes no colour and strokes in black, so the red found above has to come from
    // render().
    EXPECT_TRUE(WebMenuIcons::svgDocument(GetParam()).startsWith(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#000\" "
        "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"));
}

INSTANTIATE_TEST_SUITE_P(Icons, WebMenuIconTest,
                         ::testing::Values(WebMenuIcon::calls, WebMenuIcon::conversations, WebMenuIcon::contacts,
                                           WebMenuIcon::fax, WebMenuIcon::phone, WebMenuIcon::settings,
                                           WebMenuIcon::history, WebMenuIcon::more, WebMenuIcon::play,
                                           WebMenuIcon::download));

TEST(WebMenuIconViewTest, PlayAtSixteenIsAFilledRedTriangle)
{
    const QColor red = QuorvixColors::light().error;
    // At 16 pixels the 24-unit view box shrinks by a third and the 2-unit stroke is about 1.3
    // pixels wide, too thin to reach the centre by itself.
    const QImage image = WebMenuIconView::render(WebMenuIcon::play, red, 16);
    ASSERT_EQ(image.size(), QSize(16, 16));
    // Inside the triangle (filled, not only stroked), and outside it.
    EXPECT_EQ(image.pixelColor(8, 8), red);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(15, 15).alpha(), 0);

    WebMenuIconView view(WebMenuIcon::play, red, 16);
    EXPECT_EQ(view.size(), QSize(16, 16));
    // grab() paints the widget without showing it. Pixel (8, 8) is the centre only at a device
    // pixel ratio of 1.
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(8, 8).rgb(), red.rgb());
}

} // namespace

namespace {

TEST(QuorvixColorsTest, ALightOnlySubtreeReadsTheLightTableUnderTheDarkTheme)
{
    // The window is compared with the complete dark table below without any waiting, so the switch
    // has to be finished when setMode returns.
    AnimatedAppTheme::instance().setMode(ThemeMode::dark, false);
    QWidget window;
    auto* signIn = new QWidget(&window);
    auto* field = new QWidget(signIn);
    QuorvixColorsX::useLightTheme(signIn);
    EXPECT_EQ(QuorvixColorsX::colors(field), QuorvixColors::light());
    EXPECT_EQ(QuorvixColorsX::colors(&window), QuorvixColors::dark());
    // useLightTheme also sets the widget's QPalette, so parts that Qt paints itself turn light
    // along with the table lookup.
    EXPECT_EQ(signIn->palette().color(QPalette::Window), QColor(QStringLiteral("#F9F9FC")));
    // The singleton outlives this test. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}

} // namespace

#include "res/theme/app_scrollbar.h"
#include "res/theme/custom_scroll_behavior.h"

#include <QListWidget>
#include <QScrollBar>

namespace {

TEST(ScrollBehaviorTest, ListKeepsOneScrollbarOfItsOwn)
{
    auto* list = new QListWidget();
    // Both policies start as off, so the AsNeeded values checked later cannot be Qt's defaults
    // left untouched.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 200 rows cannot fit in a height of 200 pixels, so AsNeeded has to show the vertical bar.
    for (int i = 0; i < 200; ++i) list->addItem(QStringLiteral("row %1").arg(i));
    CustomScrollBehavior::apply(list);
    // The list is created without a parent and ends up below the wrapper, where findChildren
    // reaches its bar; it therefore has to live on the heap.
    AppScrollbar wrapper(list);
    wrapper.resize(300, 200);
    wrapper.show();
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(wrapper.list(), list);
    // The bar appears once layout has run, which can take some turns of the event loop after
    // show().
    EXPECT_TRUE(waitUntil([&] { return list->verticalScrollBar()->isVisible(); }));
    // The wrapper adds none of its own.
    int visibleBars = 0;
    for (QScrollBar* bar : wrapper.findChildren<QScrollBar*>()) {
        // Hidden and horizontal bars are skipped because a scroll area keeps bar objects for both
        // directions even when they are not shown.
        if (bar->isVisible() && bar->orientation() == Qt::Vertical) ++visibleBars;
    }
    EXPECT_EQ(visibleBars, 1);
}

} // namespace
