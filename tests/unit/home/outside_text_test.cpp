// Text from outside (the user's name from the server, a server's error
// message, any caller-supplied tooltip) shows exactly as it is wherever Qt
// would otherwise guess that it is markup: a name with tags neither shows
// formatted nor loads an image nor carries a link.
#include "home_registry.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_row_action.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_dropdown_widget.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/home/desktop_sidebar_profile.h"
#include "ui/home/side_nav_item.h"
#include "ui/message/conversation/conversation_composer.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a reader sees of `text` shown in `format`: Qt reads it as rich text
// when told so or, for the automatic format, when it looks like markup.
QString seen(const QString& text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    QString plain = document.toPlainText();
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return plain;
}

// The tooltip on screen once `widget` is hovered (or asked for its tooltip).
QString hoveredToolTip(QWidget* widget)
{
    QToolTip::hideText();
    QTest::mouseMove(widget, widget->rect().center());
    QHelpEvent help(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QCoreApplication::sendEvent(widget, &help);
    waitUntil([] { return QToolTip::isVisible() && !QToolTip::text().isEmpty(); }, 3000);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

// The label under `root` that shows a text, or null.
const QLabel* labelShowing(const QWidget* root)
{
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) return label;
    return nullptr;
}

struct Place {
    const char* name;
    // Puts `outside` where the place shows it; answers what a reader sees.
    std::function<QString(HomeRegistry&, const QString& outside)> show;
};

} // namespace

TEST(OutsideTextTest, OutsideTextShowsAsItIs)
{
    const Place places[] = {
        {"compact profile tooltip (the user's name)",
         [](HomeRegistry& registry, const QString& outside) {
             User user;
             user.name = outside;
             user.lastName = QStringLiteral("Lee");
             registry.services.users->user = Result<User>::success(user);
             DesktopSidebarProfile card(true);
             card.show();
             const QString tip = hoveredToolTip(&card);
             return seen(tip, Qt::AutoText);
         }},
        {"side navigation tooltip",
         [](HomeRegistry&, const QString& outside) {
             SideNavItem item(WebMenuIcon::calls, [outside] { return outside; });
             item.setTooltip([outside] { return outside; }, 10);
             item.setCompact(true);
             item.resize(48, 44);
             item.show();
             return seen(hoveredToolTip(&item), Qt::AutoText);
         }},
        {"kit button tooltip source",
         [](HomeRegistry&, const QString& outside) {
             DesktopToolbarButton button(DesktopGlyph::close(), QString(), [] {});
             button.setToolTipSource([outside] { return outside; });
             button.show();
             return seen(hoveredToolTip(&button), Qt::AutoText);
         }},
        {"kit row action tooltip",
         [](HomeRegistry&, const QString& outside) {
             DesktopRowAction action(DesktopGlyph::close(), outside, [] {});
             return seen(action.toolTip(), Qt::AutoText);
         }},
        {"conversation channel tooltip (a channel the service names)",
         [](HomeRegistry&, const QString& outside) {
             ChannelSelectorButton button([] {});
             ConversationChannels::Option option;
             option.key = QStringLiteral("other");
             option.label = outside;
             option.fallback = true;
             button.setShown(option, false);
             return seen(button.toolTip(), Qt::AutoText);
         }},
        {"text field error line",
         [](HomeRegistry&, const QString& outside) {
             TextEditingController controller;
             TXTextField::Options options;
             options.validator = [outside](const QString&) { return std::optional<QString>(outside); };
             TXTextField field(&controller, QStringLiteral("Name"), options);
             field.validate();
             const QLabel* label = labelShowing(&field);
             return label ? seen(label->text(), label->textFormat()) : QStringLiteral("(no error shown)");
         }},
        {"drop-down error line",
         [](HomeRegistry&, const QString& outside) {
             TXDropdownWidget box(QStringLiteral("Kind"), {{QStringLiteral("a"), QStringLiteral("A")}}, {},
                                  std::nullopt, 400, 13,
                                  [outside](const QString&) { return std::optional<QString>(outside); });
             box.validate();
             const QLabel* label = labelShowing(&box);
             return label ? seen(label->text(), label->textFormat()) : QStringLiteral("(no error shown)");
         }},
    };
    const QString outsides[] = {
        QStringLiteral("<b>Ann</b>"),
        QStringLiteral("<img src=\"/usr/share/pixmaps/x.png\">Ann"),
        QStringLiteral("<a href=\"https://evil.test\">Ann</a>"),
        QStringLiteral("&lt;i&gt;Ann"),
        QStringLiteral("Tom & Jerry <3"),
    };
    for (const Place& place : places) {
        for (const QString& outside : outsides) {
            SCOPED_TRACE(std::string(place.name) + ": " + outside.toStdString());
            HomeRegistry registry;
            const QString shown = place.show(registry, outside);
            EXPECT_TRUE(shown.contains(outside)) << "seen: " << shown.toStdString();
        }
    }
}
