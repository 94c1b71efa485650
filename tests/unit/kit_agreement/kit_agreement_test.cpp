// The desktop view kit and the input kit share one size unit, and their
// placeholders follow a theme change like every other view.
#include "res/theme/animated_app_theme.h"
#include "support/wait.h"
#include "res/theme/quorvix_colors.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/input/outlined_field_frame.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/kit_font.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/text/tx_text.h"
#include "ui/base/text/tx_text_highlight.h"
#include "utils/rx/behavior_subject.h"

#include <QFontInfo>
#include <QFuture>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The height in pixels a font draws at.
int pixels(const QFont& font)
{
    // QFontInfo describes the font really used on screen, so this gives a height even when the
    // font was set in points, where QFont::pixelSize() returns -1.
    return QFontInfo(font).pixelSize();
}

struct SizedView {
    const char* name;
    qreal size;  // the size the kit gives it
    // Builds the view under the given parent and returns its font. It is a function because
    // widgets can only be created once the application object exists, which is certain inside a
    // running test.
    std::function<QFont(QWidget* parent)> font;
};

class KitUnitTest : public ::testing::TestWithParam<SizedView> {};

} // namespace

// A text of one size is drawn at one height whichever kit draws it: the same
// height as a view-kit text (DesktopUI) of that size.
TEST_P(KitUnitTest, DrawsItsSizeInTheViewKitsUnit)
{
    const SizedView& view = GetParam();
    // Owns whatever the row creates with new and deletes it at the end of the test; the font is a
    // copy and does not depend on it.
    QWidget parent;
    const QFont font = view.font(&parent);
    // Equal pixel heights alone could come from rounding two slightly different sizes, so the
    // exact point size is compared as well.
    EXPECT_EQ(pixels(font), pixels(DesktopUI::font(view.size))) << view.name;
    EXPECT_DOUBLE_EQ(font.pointSizeF(), KitFont::points(view.size)) << view.name;
}

// Most rows take a view as it comes and so also pin its default size: 17 for the title and 13 for
// the others.
INSTANTIATE_TEST_SUITE_P(
    BothKits, KitUnitTest,
    ::testing::Values(
        SizedView{"DesktopUI.body", 13, [](QWidget* p) { return DesktopUI::body(p).font; }},
        SizedView{"DesktopUI.title", 17, [](QWidget* p) { return DesktopUI::title(p).font; }},
        SizedView{"TXText", 13,
                  [](QWidget* p) { return (new TXText(QStringLiteral("Ana"), p))->textFont(); }},
        SizedView{"TXText 22", 22,
                  [](QWidget* p) {
                      // The one row that asks for a size itself, showing that a chosen size goes
                      // through the same conversion as the default.
                      TXText::Style style;
                      style.size = 22;
                      return (new TXText(QStringLiteral("Ana"), style, p))->textFont();
                  }},
        SizedView{"TXTextField text", 13,
                  [](QWidget* p) {
                      auto* controller = new TextEditingController(p);
                      return (new TXTextField(controller, QStringLiteral("Name"), p))->lineEdit()->font();
                  }},
        SizedView{"TXTextField label", 13,
                  [](QWidget* p) {
                      auto* controller = new TextEditingController(p);
                      return (new TXTextField(controller, QStringLiteral("Name"), p))->frame()->labelFont();
                  }},
        SizedView{"TXButton", 13,
                  [](QWidget* p) { return (new TXButton([] {}, QStringLiteral("Send"), p))->labelFont(); }},
        SizedView{"FilterWidget", 13,
                  [](QWidget* p) {
                      auto* controller = new TextEditingController(p);
                      // The callbacks do nothing, because only the font of the search field is of
                      // interest.
                      auto* filter = new FilterWidget(controller, [] {}, QStringLiteral("Search"),
                                                      [] { return QFuture<void>(); }, p);
                      return filter->searchField()->font();
                  }}),
    [](const ::testing::TestParamInfo<SizedView>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "TXText 22" becomes
        // "TXText_22". The cast is needed because isalnum is undefined for negative char values.
        for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The loading and connecting placeholders show their texts in the theme's
// primary colour also after the theme changed under them.
TEST(KitThemeTest, PlaceholderTextsFollowAThemeChange)
{
    // The theme is one object shared by all tests, so the starting mode is set and not assumed;
    // false makes the change take effect without an animation.
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    QWidget page;
    page.resize(600, 600);
    BehaviorSubject<bool> loading{true};
    new LoadingFullPageWidget(loading, &page, QStringLiteral("Saving..."));
    BehaviorSubject<ConnectingWidget::Details> connecting;
    // The details are added before the widget is built, so it has them from the start.
    connecting.add(QMap<QString, QString>{{QStringLiteral("domainCallerId"), QStringLiteral("(555) 010-2000")}});
    new ConnectingWidget(connecting, &page);

    // Finds texts at any depth below the page. The same pointers are used after the change, so the
    // existing texts must take the new colour.
    const QList<TXText*> texts = page.findChildren<TXText*>();
    // The count covers both placeholders together and keeps the loops below from passing on an
    // empty list.
    ASSERT_EQ(texts.size(), 3);
    for (TXText* text : texts) EXPECT_EQ(text->textColor(), QuorvixColors::light().primary);

    AnimatedAppTheme::instance().setMode(ThemeMode::dark, false);
    // No events are processed in between: the new colour must be there as soon as setMode returns.
    for (TXText* text : texts) EXPECT_EQ(text->textColor(), QuorvixColors::dark().primary);
    // Leaves the shared theme light for the tests that follow.
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}

// A fixed colour stays fixed; a theme slot is read when painted.
TEST(KitThemeTest, ATextsThemeColourIsReadWhenPainted)
{
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    TXText::Style fixed;
    fixed.color = QColor(Qt::white);
    // Names a slot of the colour table, not a colour. It is set together with a fixed colour to
    // show that the fixed one wins.
    fixed.themeColor = &QuorvixColors::error;
    TXText::Style themed;
    themed.themeColor = &QuorvixColors::error;
    TXText a(QStringLiteral("a"), fixed);
    TXText b(QStringLiteral("b"), themed);
    // Without a style the text uses the textPrimary slot.
    TXText c(QStringLiteral("c"));
    // All three texts were built under the light theme, so a colour stored at construction would
    // show up as the light one below.
    AnimatedAppTheme::instance().setMode(ThemeMode::dark, false);
    EXPECT_EQ(a.textColor(), QColor(Qt::white));
    EXPECT_EQ(b.textColor(), QuorvixColors::dark().error);
    EXPECT_EQ(c.textColor(), QuorvixColors::dark().textPrimary);
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}

// Fields, drop-downs, filters and buttons restyle themselves from the colour
// table: after a theme change, animated or not, they show the new theme's
// colours, not the old one's.
TEST(KitThemeTest, FieldsFollowAThemeChangeAnimatedOrNot)
{
    // Both ways are run because an animated change passes through colours in between, and a field
    // could stop at one of those.
    for (const bool animated : {false, true}) {
        AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
        QWidget page;
        auto* controller = new TextEditingController(QStringLiteral("Ana"), &page);
        auto* field = new TXTextField(controller, QStringLiteral("Name"), &page);
        auto* filter = new FilterWidget(new TextEditingController(&page), [] {}, QStringLiteral("Search"),
                                        [] { return QFuture<void>(); }, &page);
        page.show();
        // Confirms the light colour first, so the dark one found later proves that a change took
        // place.
        ASSERT_EQ(field->lineEdit()->palette().color(QPalette::Text), QuorvixColors::light().textPrimary);

        AnimatedAppTheme::instance().setMode(ThemeMode::dark, animated);
        // Colours are compared only after the animation has ended, as those on the way belong to
        // neither theme.
        ASSERT_TRUE(waitUntil([] { return !AnimatedAppTheme::instance().isAnimating(); }));
        // Handles events still in the queue, so that a restyle delivered through it is done before
        // the colours are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), QuorvixColors::dark().textPrimary)
            << (animated ? "animated" : "at once");
        // The palette and the style sheet are checked separately, since one could be updated
        // without the other. HexArgb writes the colour with its alpha, as #AARRGGBB, and the style
        // sheet has to contain it in that form.
        EXPECT_TRUE(field->lineEdit()->styleSheet().contains(QuorvixColors::dark().textPrimary.name(QColor::HexArgb)))
            << (animated ? "animated" : "at once");
        EXPECT_TRUE(filter->searchField()->styleSheet().contains(
            QuorvixColors::dark().textHeading.name(QColor::HexArgb), Qt::CaseInsensitive))
            << filter->searchField()->styleSheet().toStdString();
    }
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}
