#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_action_button.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/notices/toast_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/message/conversation/entity_action_sheet.h"
#include "ui/message/conversation/entity_detector.h"
#include "ui/message/conversation/message_links.h"
#include "ui/message/conversation/open_link_confirmation.h"
#include "ui/message/conversation/sms_parsed_text_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A parsed text on a page of a navigator (sheets and dialogs open there),
// with the numbers its actions were given and the addresses it opened.
class ParsedTextWidgetTest : public ::testing::Test {
protected:
    AppNavigator nav;
    QWidget* page = nullptr;
    QStringList called;
    QStringList messaged;
    QList<QUrl> opened;

    void SetUp() override
    {
        EntityDetector::entityCache().clear();
        MessageLinks::setLauncher([this](const QUrl& url) {
            opened << url;
            return true;
        });
        page = new QWidget();
        new QVBoxLayout(page);
        nav.push(page);
        nav.resize(700, 600);
        nav.show();
    }
    void TearDown() override
    {
        MessageLinks::setLauncher({});
        AppToast::dismiss();
    }

    SmsParsedTextWidget* make(const QString& text, bool withMessage = true,
                              const QString& conversationNumber = QStringLiteral("+1 (305) 555-0100"),
                              bool selectable = false)
    {
        auto* w = new SmsParsedTextWidget(
            text, [this](const QString& n) { called << n; },
            withMessage ? SmsParsedTextWidget::NumberAction([this](const QString& n) { messaged << n; }) : nullptr,
            conversationNumber, selectable, page);
        page->layout()->addWidget(w);
        QCoreApplication::processEvents();
        return w;
    }
    EntityActionSheet* sheet() const { return qobject_cast<EntityActionSheet*>(nav.top()); }
    OpenLinkConfirmation* question() const { return qobject_cast<OpenLinkConfirmation*>(nav.top()); }
    static QStringList labels(const QList<SheetAction>& rows)
    {
        QStringList out;
        for (const SheetAction& r : rows) out << r.label;
        return out;
    }
};

TEST_F(ParsedTextWidgetTest, AMentionShowsItsNameInItalicsAndNothingIsTappable)
{
    SmsParsedTextWidget* w = make(QStringLiteral("[@Ana Lopez:user-42] please call back"));
    ASSERT_EQ(w->spans().size(), 2);
    EXPECT_EQ(w->spans()[0].style, ParsedTextSpan::Style::mention);
    EXPECT_EQ(w->spans()[0].text, QStringLiteral("@Ana Lopez"));
    EXPECT_EQ(w->spans()[1].style, ParsedTextSpan::Style::plain);
    EXPECT_EQ(w->spans()[1].text, QStringLiteral(" please call back"));
    EXPECT_TRUE(w->recognizers().isEmpty());
    EXPECT_EQ(w->textLayout().text(), QStringLiteral("@Ana Lopez please call back"));
}

TEST_F(ParsedTextWidgetTest, EveryBuildReplacesTheTapRecognizers)
{
    SmsParsedTextWidget* w = make(QStringLiteral("Write ana@example.org or call 305-555-0100"));
    ASSERT_EQ(w->recognizers().size(), 2);
    EXPECT_EQ(w->recognizers()[0].type, EntityType::email);
    EXPECT_EQ(w->recognizers()[0].text, QStringLiteral("ana@example.org"));
    EXPECT_EQ(w->recognizers()[1].type, EntityType::phone);

    w->setText(QStringLiteral("Only www.example.com"));
    ASSERT_EQ(w->recognizers().size(), 1);
    EXPECT_EQ(w->recognizers()[0].type, EntityType::url);
    ASSERT_EQ(w->spans().size(), 2);
    EXPECT_EQ(w->spans()[1].style, ParsedTextSpan::Style::tappable);

    w->disposeRecognizers();
    EXPECT_TRUE(w->recognizers().isEmpty());
}

TEST_F(ParsedTextWidgetTest, ATapOnAPieceOpensItsSheetAndATapBesideItNothing)
{
    SmsParsedTextWidget* w = make(QStringLiteral("Mail ana@example.org today"));
    w->resize(400, w->heightForWidth(400));
    ASSERT_EQ(w->recognizers().size(), 1);
    const QPoint inside = w->recognizerPoint(0);
    EXPECT_EQ(w->recognizerAt(inside), 0);
    EXPECT_EQ(w->recognizerAt(QPoint(2, inside.y())), -1) << "on \"Mail\"";
    EXPECT_EQ(w->recognizerAt(QPoint(390, inside.y())), -1) << "past the end of the line";

    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, inside.y()));
    EXPECT_EQ(sheet(), nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, inside);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->header(), QStringLiteral("ana@example.org"));
    EXPECT_EQ(labels(sheet()->actions()), (QStringList{s().sendEmailAction(), s().copyAction(), s().shareAction()}));

    sheet()->press(0);
    EXPECT_EQ(sheet(), nullptr) << "the sheet closes first";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("mailto:ana@example.org"));
}

// A mail link in a message, tapped: the mail program gets it whole, with
// its subject and body; no web host is ever handed over.
TEST_F(ParsedTextWidgetTest, ATappedMailLinkOpensMailWithItsSubjectAndBody)
{
    const QString link = QStringLiteral("mailto:x@example.com?subject=hi&body=x");
    SmsParsedTextWidget* w = make(QStringLiteral("Write to ") + link + QStringLiteral(" please"));
    w->resize(500, w->heightForWidth(500));
    ASSERT_EQ(w->recognizers().size(), 1);
    EXPECT_EQ(w->recognizers()[0].type, EntityType::email);
    EXPECT_EQ(w->recognizers()[0].text, link) << "the whole link is one piece";

    QTest::mouseClick(w, Qt::LeftButton, {}, w->recognizerPoint(0));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->header(), link);
    EXPECT_EQ(labels(sheet()->actions()), (QStringList{s().sendEmailAction(), s().copyAction(), s().shareAction()}));
    sheet()->press(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(opened[0].host().isEmpty());
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), link);

    // Given to "Open link" (a link preview), it is a mail link all the same.
    w->openLink(link);
    EXPECT_EQ(question(), nullptr) << "no web address to confirm";
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), link);
}

// A web link with a user name or password before its host opens nothing and
// says why.
TEST_F(ParsedTextWidgetTest, ALinkNamingAUserIsRefusedAndSaysWhy)
{
    SmsParsedTextWidget* w = make(QStringLiteral("see https://mailto:x@example.com now"));
    ASSERT_EQ(w->recognizers().size(), 1);
    EXPECT_EQ(w->recognizers()[0].type, EntityType::url);
    w->showEntityActions(w->recognizers()[0].type, w->recognizers()[0].text);
    ASSERT_NE(sheet(), nullptr);
    sheet()->press(0);
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().linkNamesAUser());
}

// A mail link in a message that asks for more than an address, a subject
// and a body, hides fields after a "#", or breaks a line in a subject, is
// one piece all the same; tapped, it reaches no mail program, and the reason
// is said once, in words (a toast, no snackbar beside it), whether "Send
// email" or "Open link" (a link preview) was used.
TEST_F(ParsedTextWidgetTest, AMailLinkThatSmugglesFieldsIsRefusedAndSaysWhy)
{
    struct Case {
        const char* link;
        QString why;
    };
    const Case cases[] = {
        {"mailto:a@b.co?subject=x#&cc=evil@x.co&attach=/etc/passwd", s().mailLinkHasFragment()},
        {"mailto:a@b.co?subject=x%0D%0ABcc:%20evil@x.co", s().mailLinkControlCharacter()},
        {"mailto:a@b.co?attach=/etc/passwd", s().mailLinkOtherFields()},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.link);
        SCOPED_TRACE(c.link);
        EXPECT_FALSE(c.why.isEmpty());
        SmsParsedTextWidget* w = make(QStringLiteral("Write to ") + link + QStringLiteral(" now"));
        w->resize(600, w->heightForWidth(600));
        ASSERT_EQ(w->recognizers().size(), 1);
        EXPECT_EQ(w->recognizers()[0].type, EntityType::email);
        EXPECT_EQ(w->recognizers()[0].text, link) << "the whole link is one piece";

        AppToast::dismiss();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->recognizerPoint(0));
        ASSERT_NE(sheet(), nullptr);
        EXPECT_EQ(sheet()->header(), link);
        sheet()->press(0);
        settle();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_NE(AppToast::current(), nullptr);
        EXPECT_EQ(AppToast::current()->message(), c.why);
        EXPECT_EQ(SnackBarView::shownIn(&nav), nullptr) << "said once";

        AppToast::dismiss();
        w->openLink(link);
        settle();
        EXPECT_EQ(question(), nullptr);
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_NE(AppToast::current(), nullptr);
        EXPECT_EQ(AppToast::current()->message(), c.why);
        EXPECT_EQ(SnackBarView::shownIn(&nav), nullptr) << "said once";
        delete w;
    }
}

TEST_F(ParsedTextWidgetTest, TheRowsOfEachKind)
{
    SmsParsedTextWidget* w = make(QString());
    EXPECT_EQ(labels(w->entityActions(EntityType::url, QStringLiteral("www.example.com"))),
              (QStringList{s().openLinkAction(), s().copyAction(), s().shareAction()}));
    EXPECT_EQ(labels(w->entityActions(EntityType::address, QStringLiteral("123 Oak Drive"))),
              (QStringList{s().viewOnMapAction(), s().copyAction(), s().shareAction()}));
    EXPECT_EQ(labels(w->entityActions(EntityType::phone, QStringLiteral("786-555-0199"))),
              (QStringList{s().actionCall(), s().actionSendMessage(), s().copyAction(), s().shareAction()}));
    // The conversation's own number: no "Send message".
    EXPECT_EQ(labels(w->entityActions(EntityType::phone, QStringLiteral("305.555.0100"))),
              (QStringList{s().actionCall(), s().copyAction(), s().shareAction()}));

    SmsParsedTextWidget* noTexting = make(QString(), false);
    EXPECT_EQ(labels(noTexting->entityActions(EntityType::phone, QStringLiteral("786-555-0199"))),
              (QStringList{s().actionCall(), s().copyAction(), s().shareAction()}));
    // An empty conversation number never hides "Send message".
    SmsParsedTextWidget* noNumber = make(QString(), true, QString());
    EXPECT_EQ(labels(noNumber->entityActions(EntityType::phone, QStringLiteral("786-555-0199"))).size(), 4);
}

TEST_F(ParsedTextWidgetTest, CallAndMessageGetTheTrimmedNumber)
{
    SmsParsedTextWidget* w = make(QString());
    w->showEntityActions(EntityType::phone, QStringLiteral("  786-555-0199 "));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->header(), QStringLiteral("786-555-0199"));
    sheet()->press(0);
    EXPECT_EQ(called, QStringList{QStringLiteral("786-555-0199")});
    w->showEntityActions(EntityType::phone, QStringLiteral("786-555-0199"));
    sheet()->press(1);
    EXPECT_EQ(messaged, QStringList{QStringLiteral("786-555-0199")});

    // A blank piece opens nothing.
    w->showEntityActions(EntityType::phone, QStringLiteral("   "));
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(ParsedTextWidgetTest, AnAddressSheetShowsItsTextTrimmedAndOpensTheMapSearch)
{
    // The address match ends with the space before the postal code.
    const QString text = QStringLiteral("123 Main Street, Springfield IL 62704");
    SmsParsedTextWidget* w = make(text);
    ASSERT_EQ(w->recognizers().size(), 1);
    EXPECT_EQ(w->recognizers()[0].text, QStringLiteral("123 Main Street, Springfield IL "));
    w->showEntityActions(w->recognizers()[0].type, w->recognizers()[0].text);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->header(), QStringLiteral("123 Main Street, Springfield IL"));
    sheet()->press(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              MessageLinks::mapsBaseAddress() +
                  QStringLiteral("/maps/search/?api=1&query=123%20Main%20Street%2C%20Springfield%20IL"));
}

TEST_F(ParsedTextWidgetTest, CopyAndSharePutTheTextOnTheClipboardWithAToast)
{
    SmsParsedTextWidget* w = make(QString());
    for (int row : {1, 2}) {
        QGuiApplication::clipboard()->clear();
        w->showEntityActions(EntityType::url, QStringLiteral(" www.example.com "));
        ASSERT_NE(sheet(), nullptr);
        sheet()->press(row);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("www.example.com"));
        ASSERT_NE(AppToast::current(), nullptr);
        EXPECT_EQ(AppToast::current()->message(), s().copiedToClipboard());
    }
}

TEST_F(ParsedTextWidgetTest, ALinkOpensOnlyAfterItsExactAddressWasShown)
{
    SmsParsedTextWidget* w = make(QString());
    w->openLink(QStringLiteral("www.example.com/a?b=1"));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->shownAddress(), QStringLiteral("https://www.example.com/a?b=1"));
    EXPECT_TRUE(opened.isEmpty());
    question()->cancelButton()->click();
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(opened.isEmpty()) << "cancelled";

    // A host in another script is shown as the browser gets it.
    w->openLink(QStringLiteral("http://bücher.example.com/x"));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->shownAddress(), QStringLiteral("http://xn--bcher-kva.example.com/x"));
    question()->openButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("http://xn--bcher-kva.example.com/x"));
}

TEST_F(ParsedTextWidgetTest, ALinkThatIsNoWebAddressIsRefusedWithAToast)
{
    SmsParsedTextWidget* w = make(QString());
    // Found as a link ("javascript:alert.com" matches the pattern), it has a
    // scheme of its own: nothing is put before it, and it is no web address.
    const QList<Entity> found = EntityDetector::computeEntities(QStringLiteral("javascript:alert.com"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].type, EntityType::url);
    w->openLink(QStringLiteral("javascript:alert.com"));
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), s().linkNotOpened());
}

TEST_F(ParsedTextWidgetTest, ASelectableTextCopiesTheSelectionButATapStillOpensTheSheet)
{
    SmsParsedTextWidget* w = make(QStringLiteral("[@Ana:u1] see www.example.com"), true, QString(), true);
    w->resize(400, w->heightForWidth(400));
    w->selectAll();
    EXPECT_EQ(w->selectedText(), QStringLiteral("@Ana see www.example.com"));
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("@Ana see www.example.com"));

    QTest::mouseClick(w, Qt::LeftButton, {}, w->recognizerPoint(0));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(w->selectedText().isEmpty());

    // A plain text selects nothing.
    SmsParsedTextWidget* plain = make(QStringLiteral("hello"));
    plain->selectAll();
    EXPECT_TRUE(plain->selectedText().isEmpty());
}

TEST_F(ParsedTextWidgetTest, ItsHeightFollowsItsWidthAndItShrinksToItsLongestLine)
{
    SmsParsedTextWidget* w = make(QStringLiteral("short"));
    const int one = w->heightForWidth(400);
    EXPECT_EQ(one, int(std::ceil(ParsedTextLayout::lineBox())));
    EXPECT_LT(w->idealWidth(400), 80);
    w->setText(QString(40, QLatin1Char('w')) + QLatin1Char(' ') + QString(40, QLatin1Char('w')));
    EXPECT_GE(w->heightForWidth(200), 3 * one - 1);
    EXPECT_LE(w->idealWidth(200), 200);
    // Laid out at its ideal width, the text keeps its lines.
    const int ideal = w->idealWidth(500);
    EXPECT_EQ(w->heightForWidth(ideal), w->heightForWidth(500));
    // Asking for another width leaves hit tests and painting at its own.
    w->resize(300, w->heightForWidth(300));
    w->heightForWidth(100);
    EXPECT_EQ(w->textLayout().width(), 300);
}

struct SameNumberCase {
    const char* a;
    const char* b;
    bool same;
};

class SameNumberTable : public ::testing::TestWithParam<SameNumberCase> {};

TEST_P(SameNumberTable, ComparesTheLastTenDigits)
{
    const SameNumberCase& c = GetParam();
    EXPECT_EQ(SmsParsedTextWidget::isSameNumber(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
        << c.a << " / " << c.b;
    EXPECT_EQ(SmsParsedTextWidget::isSameNumber(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same);
}

INSTANTIATE_TEST_SUITE_P(Numbers, SameNumberTable,
                         ::testing::Values(SameNumberCase{"+1 (305) 555-0100", "3055550100", true},
                                           SameNumberCase{"13055550100", "305.555.0100", true},
                                           SameNumberCase{"+44 305 555 0100", "3055550100", true},
                                           SameNumberCase{"3055550100", "3055550101", false},
                                           SameNumberCase{"5550100", "3055550100", false},
                                           SameNumberCase{"5550100", "555-0100", true},
                                           SameNumberCase{"", "", false},
                                           SameNumberCase{"3055550100", "", false},
                                           SameNumberCase{"no digits", "no digits", false}));

}  // namespace
