/*
 * Checks how a message thread becomes a conversation row: its texts and flags, its menu, the
 * layout that cuts long texts, the channel icon, and the behaviour of the rows in a live list
 * view. Most tests start from one base thread and pass a function that changes a few fields, so a
 * case states only what differs. The view tests share a fixture that joins model, delegate and
 * view and shows thirty threads. Strings and theme are shared by the whole process, so a test that
 * switches them returns to English or to light when it is done.
 */
#include "support/fakes/call_list_fakes.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/message/message_channel_icon.h"
#include "ui/message/message_thread_row_delegate.h"
#include "ui/message/message_thread_rows.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = MessageChannelIcon::Kind;
using Entry = MessageThreadMenuEntry;

// The function runs after the base values are set, so it can overwrite them or reset them to
// nothing. It is called unconditionally: an empty std::function would throw here.
MessageThread thread(const std::function<void(MessageThread&)>& shape)
{
    MessageThread t;
    t.id = QStringLiteral("t-1");
    t.externalName = QStringLiteral("Ann Lee");
    t.externalPhoneNumber = QStringLiteral("2125550142");
    t.lastMessageText = QStringLiteral("See you");
    t.lastMessageChannel = QStringLiteral("sms");
    shape(t);
    return t;
}

// Takes each thread through MessageThreadRows::row and compares the result field by field. The
// base case is a read sms thread with a name, a number and a text.
TEST(MessageThreadRows, RowTextsFollowTheThread)
{
    // No value and an empty string are different answers for the badge: none means that there is
    // no pill, QString() a pill without a number, as for a thread that is only marked unread.
    const std::optional<QString> none;
    const struct {
        const char* name;
        std::function<void(MessageThread&)> shape;
        // The name falls back to the formatted phone number when it is missing or empty, and a
        // name that is itself a number is formatted the same way: "+1 212 555 0142" shows as
        // "(212) 555-0142". Other names keep their blanks and markup characters as they are.
        const char* shownName;
        const char* lastMessage;
        const char* businessNumber;
        bool unread;
        // Counts are written out up to 99; from 100 on the pill says "99+".
        std::optional<QString> badge;
        bool pinned;
        // Taken from the channel of the last message, or from its provider if there is no channel.
        // An unknown value such as "telegram" counts as sms.
        Kind channel;
        // The first character of each of the first two words, in upper case: "  ann   lee " gives
        // "AL", and "<b>Ann</b> &amp; <i>Co</i>" gives "<&". An emoji counts as one character
        // although it takes two QChars. Where a number stands in for the name there are no
        // initials.
        const char* initials;
    } table[] = {
        {"sms, read", [](MessageThread&) {}, "Ann Lee", "See you", "", false, none, false, Kind::sms, "AL"},
        {"whatsapp, unread", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("whatsapp"); t.totalUnread = 3; },
         "Ann Lee", "See you", "", true, QStringLiteral("3"), false, Kind::whatsapp, "AL"},
        {"facebook", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("facebook"); }, "Ann Lee", "See you",
         "", false, none, false, Kind::facebook, "AL"},
        {"instagram", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("instagram"); }, "Ann Lee",
         "See you", "", false, none, false, Kind::instagram, "AL"},
        {"google review", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("google_review"); }, "Ann Lee",
         "See you", "", false, none, false, Kind::google, "AL"},
        {"live chat", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("livechat"); }, "Ann Lee",
         "See you", "", false, none, false, Kind::livechat, "AL"},
        {"an unknown channel", [](MessageThread& t) { t.lastMessageChannel = QStringLiteral("telegram"); }, "Ann Lee",
         "See you", "", false, none, false, Kind::sms, "AL"},
        {"no channel: the provider's",
         [](MessageThread& t) {
             // The base thread has the channel sms, which has to go before the provider can
             // decide.
             t.lastMessageChannel.reset();
             t.lastMessageProvider = QStringLiteral("whatsapp");
         },
         "Ann Lee", "See you", "", false, none, false, Kind::whatsapp, "AL"},
        {"no channel: the messenger provider",
         [](MessageThread& t) {
             // The provider's word differs from the channel's: "facebook_messenger" here and
             // "facebook" above lead to the same kind.
             t.lastMessageChannel.reset();
             t.lastMessageProvider = QStringLiteral("facebook_messenger");
         },
         "Ann Lee", "See you", "", false, none, false, Kind::facebook, "AL"},
        {"pinned, 99 unread", [](MessageThread& t) { t.isPinned = true; t.totalUnread = 99; }, "Ann Lee", "See you", "",
         true, QStringLiteral("99"), true, Kind::sms, "AL"},
        {"100 unread", [](MessageThread& t) { t.totalUnread = 100; }, "Ann Lee", "See you", "", true,
         QStringLiteral("99+"), false, Kind::sms, "AL"},
        {"marked unread only: an empty pill", [](MessageThread& t) { t.markedUnread = true; }, "Ann Lee", "See you", "",
         true, QString(), false, Kind::sms, "AL"},
        {"missing name: the number", [](MessageThread& t) { t.externalName.reset(); }, "(212) 555-0142", "See you", "",
         false, none, false, Kind::sms, ""},
        {"empty name: the number", [](MessageThread& t) { t.externalName = QString(); }, "(212) 555-0142", "See you", "",
         false, none, false, Kind::sms, ""},
        {"no name, no number",
         [](MessageThread& t) {
             // Both have to go: with only the name missing, the row would show the number.
             t.externalName.reset();
             t.externalPhoneNumber.reset();
         },
         "", "See you", "", false, none, false, Kind::sms, ""},
        {"a name that is a number", [](MessageThread& t) { t.externalName = QStringLiteral("+1 212 555 0142"); },
         "(212) 555-0142", "See you", "", false, none, false, Kind::sms, ""},
        {"markup stays text", [](MessageThread& t) { t.externalName = QStringLiteral("<b>Ann</b> &amp; <i>Co</i>"); },
         "<b>Ann</b> &amp; <i>Co</i>", "See you", "", false, none, false, Kind::sms, "<&"},
        {"one word", [](MessageThread& t) { t.externalName = QStringLiteral("ann"); }, "ann", "See you", "", false, none,
         false, Kind::sms, "A"},
        {"blanks around and between", [](MessageThread& t) { t.externalName = QStringLiteral("  ann   lee "); },
         "  ann   lee ", "See you", "", false, none, false, Kind::sms, "AL"},
        {"an emoji first", [](MessageThread& t) { t.externalName = QStringLiteral("😀 Ann"); }, "😀 Ann", "See you", "",
         false, none, false, Kind::sms, "😀A"},
        {"line breaks become blanks",
         [](MessageThread& t) {
             // A break becomes a single blank even where it is two characters long: "one\r\ntwo"
             // gives "one two". The Unicode line separator U+2028 is treated in the same way.
             t.externalName = QStringLiteral("Ann\nLee");
             t.lastMessageText = QStringLiteral("one\r\ntwo\nthree\u2028four");
         },
         "Ann Lee", "one two three four", "", false, none, false, Kind::sms, "AL"},
        {"a mention shows as its name, as in the conversation",
         [](MessageThread& t) { t.lastMessageText = QStringLiteral("Hi [@Dana Demo:u1001], see you"); },
         "Ann Lee", "Hi @Dana Demo, see you", "", false, none, false, Kind::sms, "AL"},
        {"no text: the camera", [](MessageThread& t) { t.lastMessageText.reset(); }, "Ann Lee", "📷", "", false, none,
         false, Kind::sms, "AL"},
        {"empty text: the camera", [](MessageThread& t) { t.lastMessageText = QString(); }, "Ann Lee", "📷", "", false,
         none, false, Kind::sms, "AL"},
        {"the business number", [](MessageThread& t) { t.localPhoneNumber = QStringLiteral("3055550100"); }, "Ann Lee",
         "See you", "(305) 555-0100", false, none, false, Kind::sms, "AL"},
    };
    for (const auto& row : table) {
        const MessageThread t = thread(row.shape);
        // No widget is needed as context here: the base thread has no date, and the time label is
        // left to the next test.
        const MessageThreadRow r = MessageThreadRows::row(t, nullptr);
        // The expected texts are UTF-8 bytes, some with emoji, so they are decoded explicitly
        // before the comparison.
        EXPECT_EQ(r.name, QString::fromUtf8(row.shownName)) << row.name;
        EXPECT_EQ(r.lastMessage, QString::fromUtf8(row.lastMessage)) << row.name;
        EXPECT_EQ(r.businessNumber, QString::fromUtf8(row.businessNumber)) << row.name;
        EXPECT_EQ(r.unread, row.unread) << row.name;
        EXPECT_EQ(r.unreadBadge, row.badge) << row.name;
        EXPECT_EQ(r.pinned, row.pinned) << row.name;
        EXPECT_EQ(r.channel, row.channel) << row.name;
        EXPECT_EQ(r.initials, QString::fromUtf8(row.initials)) << row.name;
        EXPECT_EQ(r.id, t.id) << row.name;
    }
    // Called directly with nothing to take a letter from, the function answers "?". A row without
    // a name has empty initials instead, as the cases above expect.
    EXPECT_EQ(MessageThreadRows::initials(QString()), QStringLiteral("?"));
    EXPECT_EQ(MessageThreadRows::initials(QStringLiteral("   ")), QStringLiteral("?"));
}

// The time label of a row, read on Wednesday 18 March 2026 at 15:00, in
// each language.
TEST(MessageThreadRows, TheTimeIsTheRowsDateLabelInTheLanguageShown)
{
    // Passed in as the current time, so that the labels do not depend on the day on which the test
    // runs.
    const QDateTime now(QDate(2026, 3, 18), QTime(15, 0));
    // The label goes by calendar days, not by hours: 17 March 23:50 is only 15 hours and 10
    // minutes back and still reads "Yesterday". Weekday names reach six days back, to Thursday 12
    // March; 11 March, seven days back, would repeat today's weekday and gets a date. The year
    // appears once it differs from the current one, as for 31 December 2025.
    const struct {
        QDateTime when;
        const char* english;
        const char* spanish;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 18), QTime(9, 5)), "9:05 AM", "9:05"},
        {QDateTime(QDate(2026, 3, 18), QTime(14, 59)), "2:59 PM", "14:59"},
        {QDateTime(QDate(2026, 3, 17), QTime(23, 50)), "Yesterday", "Ayer"},
        {QDateTime(QDate(2026, 3, 15), QTime(10, 0)), "Sun", "Dom"},
        {QDateTime(QDate(2026, 3, 12), QTime(10, 0)), "Thu", "Jue"},
        {QDateTime(QDate(2026, 3, 11), QTime(10, 0)), "Mar 11", "11 mar"},
        {QDateTime(QDate(2026, 1, 5), QTime(8, 0)), "Jan 5", "5 ene"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 0)), "12/31/2025", "31/12/2025"},
    };
    for (const AppLocale& locale : {AppLocale::english(), AppLocale::spanish()}) {
        // The loaded strings and the widget's locale are switched together, so that words such as
        // "Ayer" and formats such as "31/12/2025" belong to the same language.
        CustomLocalizationsDelegate().load(locale);
        QWidget context;
        context.setLocale(locale.toQLocale());
        const bool spanish = locale.toQLocale().language() == QLocale::Spanish;
        for (const auto& c : cases) {
            const MessageThread dated = thread([&](MessageThread& t) { t.lastMessageDate = c.when; });
            EXPECT_EQ(MessageThreadRows::row(dated, &context, now).time,
                      QString::fromUtf8(spanish ? c.spanish : c.english))
                << c.when.toString(Qt::ISODate).toStdString();
        }
    }
    CustomLocalizationsDelegate().load(AppLocale::english());
    // A thread without a date has an empty label, not one made from an invalid date.
    EXPECT_TRUE(MessageThreadRows::row(thread([](MessageThread&) {}), nullptr, now).time.isEmpty());
}

// Marking as unread needs an inbound message, calling and deleting each need their role, and
// exactly one of pin and unpin is offered, depending on the thread. Viewing the info and copying
// the number stay in each of the cases, so even without roles the menu is not empty.
TEST(MessageThreadRows, TheMenuFollowsTheThreadAndTheRoles)
{
    const struct {
        const char* name;
        // The order matters when reading the cases: "no call role" is true, false, false, true,
        // meaning inbound, not pinned, no call, may remove texting.
        bool inbound, pinned, call, removeTexting;
        QList<Entry> entries;
    } table[] = {
        {"every role", true, false, true, true,
         {Entry::markUnread, Entry::pin, Entry::call, Entry::viewInfo, Entry::copyNumber, Entry::delete_}},
        {"pinned", true, true, true, true,
         {Entry::markUnread, Entry::unpin, Entry::call, Entry::viewInfo, Entry::copyNumber, Entry::delete_}},
        {"no inbound message", false, false, true, true,
         {Entry::pin, Entry::call, Entry::viewInfo, Entry::copyNumber, Entry::delete_}},
        {"no call role", true, false, false, true,
         {Entry::markUnread, Entry::pin, Entry::viewInfo, Entry::copyNumber, Entry::delete_}},
        {"no remove-texting role", true, false, true, false,
         {Entry::markUnread, Entry::pin, Entry::call, Entry::viewInfo, Entry::copyNumber}},
        {"no role, pinned, outbound only", false, true, false, false, {Entry::unpin, Entry::viewInfo, Entry::copyNumber}},
    };
    for (const auto& row : table) {
        FakeAccessManager roles;
        roles.call = row.call;
        roles.removeTexting = row.removeTexting;
        const MessageThread t = thread([&](MessageThread& m) {
            m.hasInbound = row.inbound;
            m.isPinned = row.pinned;
        });
        // Comparing the lists checks the order of the entries as well as their presence.
        EXPECT_EQ(MessageThreadRows::menu(t, roles), row.entries) << row.name;
    }
}

TEST(MessageThreadRows, MenuLabelsAreLocalizedAndOnlyDeleteIsDestructive)
{
    // Pin and unpin stand side by side here, which no menu above does, so that each label is
    // covered. The label lists below follow this order; a new entry needs its label at the same
    // place in both languages.
    const QList<Entry> all{Entry::markUnread, Entry::pin,        Entry::unpin,  Entry::call,
                           Entry::viewInfo,   Entry::copyNumber, Entry::delete_};
    const struct {
        AppLocale locale;
        QStringList labels;
    } table[] = {
        {AppLocale::english(),
         {"Mark as unread", "Pin conversation", "Unpin conversation", "Call", "View info", "Copy phone number",
          "Delete"}},
        {AppLocale::spanish(),
         {"Marcar como no leído", "Fijar conversación", "Desfijar conversación", "Llamar", "Ver información",
          "Copiar número de teléfono", "Eliminar"}},
    };
    for (const auto& row : table) {
        CustomLocalizationsDelegate().load(row.locale);
        const QList<RowMenu::Entry> entries = MessageThreadRows::menuEntries(all);
        // Fatal, because the loop uses one index for the entries, the labels and this list.
        ASSERT_EQ(entries.size(), all.size());
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].label, row.labels[i]);
            // The id is the number of the enum value, so a chosen menu entry can be turned back
            // into its MessageThreadMenuEntry.
            EXPECT_EQ(entries[i].id, static_cast<int>(all[i]));
            EXPECT_EQ(entries[i].destructive, all[i] == Entry::delete_) << i;
            EXPECT_FALSE(entries[i].glyph.isNull()) << i;
        }
    }
    CustomLocalizationsDelegate().load(AppLocale::english());
}

// The layout is computed from a row and a rectangle alone, so no widget is shown. The same long
// texts go through a rectangle with ample room and through one of 320 pixels.
TEST(MessageThreadRowDelegate, TextsAreCutOnlyWhereTheRowIsTooNarrow)
{
    MessageThreadRow row;
    row.name = QStringLiteral("Northwind Traders International Holdings of the Pacific Coast");
    row.lastMessage = QStringLiteral("Thanks for the quick answer, we will send the signed papers tomorrow morning");
    row.businessNumber = QStringLiteral("(305) 555-0100");
    row.time = QStringLiteral("Yesterday");
    row.unreadBadge = QStringLiteral("99+");

    // At 1400 pixels each text fits, so the shown texts have to equal the full ones, with no
    // ellipsis added.
    const auto wide = MessageThreadRowDelegate::layout(row, QRect(0, 0, 1400, 64));
    EXPECT_EQ(wide.shownName, row.name);
    EXPECT_EQ(wide.shownLastMessage, row.lastMessage);
    EXPECT_EQ(wide.shownBusinessNumber, row.businessNumber);
    EXPECT_EQ(wide.shownTime, row.time);

    const auto narrow = MessageThreadRowDelegate::layout(row, QRect(0, 0, 320, 64));
    // Name and last message are the two texts that give way when room is short.
    for (const auto& [shown, full] : {std::pair{narrow.shownName, row.name}, {narrow.shownLastMessage, row.lastMessage}}) {
        // Fatal, because the next check drops the last character and relies on it being the
        // ellipsis.
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // What remains has to be the beginning of the full text, which shows that the cut is at
        // the end and not in the middle.
        EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
    }
    // The fixed parts stay whole and nothing overlaps.
    EXPECT_EQ(narrow.shownTime, row.time);
    EXPECT_EQ(narrow.shownBusinessNumber, row.businessNumber);
    // Read from left to right there are two chains: avatar, name, time, and last message, business
    // number, badge, menu button. The layout is not told where the pointer is, so the button's
    // place is kept free on each row and the texts do not move when the pointer arrives.
    EXPECT_LE(narrow.name.right(), narrow.time.left());
    EXPECT_LE(narrow.lastMessage.right(), narrow.businessNumber.left());
    EXPECT_LE(narrow.businessNumber.right(), narrow.badge.left());
    EXPECT_LE(narrow.badge.right(), narrow.menuButton.left());
    EXPECT_GE(narrow.name.left(), narrow.avatar.right());

    // A short name fits even the narrow row.
    row.name = QStringLiteral("Ann Lee");
    // Only the name was replaced; the other long texts are still in the row and must not take room
    // from it.
    EXPECT_EQ(MessageThreadRowDelegate::layout(row, QRect(0, 0, 320, 64)).shownName, row.name);
}

TEST(MessageThreadRowDelegate, ANetworkTextIsShownAsItStands)
{
    // The toolkit's eliding reads U+009C as a separator of alternative texts
    // and would show only what comes before it.
    const MessageThread t = thread([](MessageThread& m) {
        // Each text has the character in its middle, so that losing the second half is easy to
        // tell.
        m.externalName = QStringLiteral("Ann\u009CBob");
        m.lastMessageText = QStringLiteral("first\u009Csecond");
    });
    // Takes the whole way from thread to layout, so it does not matter which of the two steps
    // deals with the character.
    const MessageThreadRow row = MessageThreadRows::row(t, nullptr);
    // At 1000 pixels neither text needs cutting, so a missing second half would come from the
    // separator and not from the width.
    const auto l = MessageThreadRowDelegate::layout(row, QRect(0, 0, 1000, 64));
    EXPECT_TRUE(l.shownName.contains(QStringLiteral("Bob"))) << l.shownName.toStdString();
    EXPECT_TRUE(l.shownLastMessage.contains(QStringLiteral("second"))) << l.shownLastMessage.toStdString();
}

TEST(MessageChannelIcon, EveryKindPaintsItsAssetInItsColour)
{
    QWidget context;
    // The kinds are listed by hand: a new one is covered only once it is added here.
    for (Kind kind : {Kind::sms, Kind::facebook, Kind::google, Kind::instagram, Kind::whatsapp, Kind::livechat}) {
        QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency, the alpha of a pixel tells afterwards whether the icon
        // covered it.
        image.fill(Qt::transparent);
        QPainter p(&image);
        MessageChannelIcon::paint(p, QRectF(0, 0, 28, 28), kind, &context);
        p.end();
        // rgb() gives the colour as opaque, and so does the pixel's rgb() below, so only red,
        // green and blue are compared.
        const QRgb colour = MessageChannelIcon::colorFor(kind, &context).rgb();
        int drawn = 0;
        // Pixels with an alpha of 250 or less are left out: they are the softened edges, and
        // premultiplied storage rounds their colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 250) {
                    ++drawn;
                    EXPECT_EQ(image.pixelColor(x, y).rgb(), colour);
                }
        // Without this count an icon that painted nothing would pass, since the loop would have no
        // pixel to compare. More than 20 of the 784 pixels have to be covered.
        EXPECT_GT(drawn, 20) << MessageChannelIcon::assetFor(kind).toStdString();
    }
    EXPECT_EQ(MessageChannelIcon::colorFor(Kind::sms, &context), QuorvixColorsX::colors(&context).primary);
}

// Conversation rows in a real list view, as the page shows them.
class MessageRowsViewTest : public ::testing::Test {
protected:
    ListRowsModel<MessageThread> model{[](const MessageThread& t) { return MessageThreadRows::name(t); }};
    // The callback uses the view, which is constructed after the delegate. That works because it
    // runs only when a row is asked for, so it must not be called while the fixture is being
    // built.
    MessageThreadRowDelegate delegate{[this](int row) { return MessageThreadRows::row(model.rowAt(row), &view); }};
    // Declared last and therefore destroyed first, while the model and the delegate it points to
    // still exist.
    RowListView view;

    // The numbers run from first to first + count - 1: threads(30, 30) gives t-30 to t-59 and can
    // follow threads(30) without repeating an id.
    static QList<MessageThread> threads(int count, int first = 0)
    {
        QList<MessageThread> out;
        for (int i = first; i < first + count; ++i)
            out.append(thread([i](MessageThread& t) {
                t.id = QStringLiteral("t-%1").arg(i);
                t.externalName = QStringLiteral("Person %1").arg(i);
            }));
        return out;
    }

    // Thirty rows are more than 400 pixels hold, so the view can scroll. If the window is not
    // exposed, the fatal failure keeps the test body from running.
    void SetUp() override
    {
        model.setRows(threads(30));
        view.setModel(&model);
        view.setRowDelegate(&delegate);
        view.resize(320, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // In viewport coordinates, so mouse events that use it have to be sent to the viewport and not
    // to the view.
    QPoint centreOf(int row) { return view.rowRect(row).center(); }
};

// Follows one button from absent to clicked: no row has it at first, the row under the pointer
// gets it, and a click on it is reported apart from a click on the row.
TEST_F(MessageRowsViewTest, TheMenuButtonIsThereOnlyWhileThePointerIsOverTheRow)
{
    EXPECT_TRUE(view.buttonsOf(0).isEmpty());
    // Asking for a button that is not there is answered with false.
    EXPECT_FALSE(view.clickButton(0, MessageThreadRowDelegate::kMenuButton));

    QTest::mouseMove(view.viewport(), centreOf(1));
    // Fatal, because first() below must not be called on an empty list.
    ASSERT_EQ(view.buttonsOf(1).size(), 1);
    EXPECT_TRUE(view.buttonsOf(0).isEmpty());
    const RowButton menu = view.buttonsOf(1).first();
    EXPECT_EQ(menu.id, MessageThreadRowDelegate::kMenuButton);
    EXPECT_EQ(menu.rect.size(), QSize(28, 28));
    EXPECT_LE(menu.rect.right(), view.viewport()->width());

    QSignalSpy buttons(&view, &RowListView::buttonClicked);
    QSignalSpy rows(&view, &RowListView::rowClicked);
    // The pointer goes on to the button and stays within row 1, so the button must still be there
    // for the click.
    QTest::mouseMove(view.viewport(), menu.rect.center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, menu.rect.center());
    ASSERT_EQ(buttons.size(), 1);
    // The signal carries the row first and the id of the button second.
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 1);
    EXPECT_EQ(buttons.at(0).at(1).toInt(), MessageThreadRowDelegate::kMenuButton);
    // The button keeps the click to itself; otherwise opening the menu would also open the
    // conversation.
    EXPECT_EQ(rows.size(), 0);

    // 80 pixels from the left is well away from the menu button at the right end, so this click
    // belongs to the row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(80, centreOf(2).y()));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 2);
}

// Selection goes by the thread's id and not by its position, so it stays with the thread when the
// list is reordered.
TEST_F(MessageRowsViewTest, OnlyTheRowOfTheSelectedIdIsSelected)
{
    delegate.setSelectedId(QStringLiteral("t-2"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(delegate.isSelected(MessageThreadRows::row(model.rowAt(i), &view)), i == 2) << i;
    // A row that was given no id must not count as selected while another one is.
    MessageThreadRow withoutId;
    EXPECT_FALSE(delegate.isSelected(withoutId));
    // With no selected id, the row that was selected a moment ago is not selected any more.
    delegate.setSelectedId(std::nullopt);
    EXPECT_FALSE(delegate.isSelected(MessageThreadRows::row(model.rowAt(2), &view)));
}

// The model compares the new list with the one it holds. Rows added behind an unchanged beginning
// are announced as an insertion, which leaves the scroll position alone; a changed order leads to
// a reset.
TEST_F(MessageRowsViewTest, AFurtherPageInsertsOnlyTheNewRows)
{
    // Lets the view work out its scroll range first, since a scroll bar cuts a value down to its
    // current maximum.
    QCoreApplication::processEvents();
    view.verticalScrollBar()->setValue(200);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QList<MessageThread> grown = threads(30);
    grown.append(threads(30, 30));
    model.setRows(grown);
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last: thirty rows were there, so the new
    // ones are 30 to 59.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 30);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 59);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 200);

    // A thread pinned to the front reorders the list: the rows are replaced.
    QList<MessageThread> reordered = grown;
    // Thread 40 goes to the front and threads 0 to 39 each move down by one: the ids are the same,
    // but their order is not.
    reordered.move(40, 0);
    model.setRows(reordered);
    EXPECT_EQ(reset.size(), 1);
    // The accessible text comes from the name function given to the model, so it shows which
    // thread is now first.
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("Person 40"));
}

// The second setRows has the same ids in the same order and one changed thread. The model has to
// take over the new content without the view jumping back to the top.
TEST_F(MessageRowsViewTest, AThreadChangedInPlaceKeepsTheListWhereItIs)
{
    QList<MessageThread> held = threads(60);
    model.setRows(held);
    // The scroll range has to grow to sixty rows before the position is set.
    QCoreApplication::processEvents();
    view.verticalScrollBar()->setValue(1500);
    // Marked unread: the same list published again with one thread changed.
    held[30].markedUnread = true;
    model.setRows(held);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 1500);
    // Looks at both ends: the flag in the thread the model holds and the unread state of the row
    // made from it, so a model that kept the old thread would fail.
    EXPECT_TRUE(MessageThreadRows::row(model.rowAt(30), &view).unread);
    EXPECT_TRUE(model.rowAt(30).markedUnread);
}

// Switches the theme while the view is showing and takes the picture again, so colours kept from
// the previous theme would be noticed.
TEST_F(MessageRowsViewTest, RowsPaintInBothThemes)
{
    // Replaces the thirty rows with a single one, whose four unread messages give it a pill.
    model.setRows({thread([](MessageThread& t) { t.totalUnread = 4; t.isPinned = true; })});
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AnimatedAppTheme::instance().setMode(mode, false);
        const QImage frame = view.viewport()->grab().toImage();
        const QColor badge = QuorvixColorsX::colors(&view).badge;
        // The unread pill is painted in the theme's badge colour.
        bool pill = false;
        // Looks through the top 64 pixel lines of the right half, where the pill lies, and stops
        // at the first exact match. Exact equality works because the inside of the pill has the
        // plain colour; only its edges are blended.
        for (int y = 0; y < 64 && !pill; ++y)
            for (int x = frame.width() / 2; x < frame.width() && !pill; ++x)
                pill = frame.pixelColor(x, y).rgb() == badge.rgb();
        EXPECT_TRUE(pill) << (mode == ThemeMode::dark ? "dark" : "light");
    }
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
}

}  // namespace
