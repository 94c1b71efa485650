/*
 * Checks small building blocks of the interface, from text, buttons and snack bars to loading
 * overlays, init hooks, the file picker and a selected file's details. Overlays are driven by
 * adding values to a stream and reading visibility straight after. The picker is tested with a
 * replaced dialog function, so no real dialog opens. The final test sends mouse events through a
 * live window and depends on real keyboard focus.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/test_conditions.h"
#include "support/wait.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/list/connecting_widget.h"
#include "ui/base/list/hide_key_board_widget.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/list/on_init_widget.h"
#include "ui/base/list/on_init_widget_no_hide_key_board.h"
#include "ui/base/list/opacity_custom_widget.h"
#include "ui/base/list/shimmer_loading_list.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/ui_model/file_selected_model.h"
#include "utils/q_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TXTextTest, BoldRaisesOnlyRegularWeight)
{
    // Bold lifts 400 to 700, while a weight of 600 stays as it is and does not become heavier.
    EXPECT_EQ(TXText::effectiveWeight(400, true), 700);
    EXPECT_EQ(TXText::effectiveWeight(600, true), 600);
    EXPECT_EQ(TXText::effectiveWeight(400, false), 400);
    TXText::Style style;
    style.weight = 600;
    style.bold = true;
    TXText text(QStringLiteral("Total"), style);
    EXPECT_EQ(text.textFont().weight(), QFont::DemiBold);
}

TEST(TXTextTest, OneLineIsCutWithAnEllipsis)
{
    TXText::Style style;
    style.maxLines = 1;
    TXText text(QStringLiteral("A rather long contact name that does not fit"), style);
    // A width of 60 is too narrow for the sentence, so the single line has to be shortened; 0x2026
    // is the one-character ellipsis.
    const QStringList lines = text.visibleLines(60);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
}

// A line break starts a new line, wide as the view may be; the last allowed
// line still takes the rest on one line.
TEST(TXTextTest, ALineBreakStartsANewLine)
{
    TXText::Style style;
    TXText text(QStringLiteral("It is saved in this folder:\n/home/dana/Downloads"), style);
    // At 2000 wide nothing needs wrapping, so the second line can come only from the line break.
    EXPECT_EQ(text.visibleLines(2000),
              (QStringList{QStringLiteral("It is saved in this folder:"), QStringLiteral("/home/dana/Downloads")}));
    style.maxLines = 1;
    text.setStyle(style);
    // With one line allowed the break turns into a space, and since the text fits there is no
    // ellipsis.
    EXPECT_EQ(text.visibleLines(2000),
              QStringList{QStringLiteral("It is saved in this folder: /home/dana/Downloads")});
}

TEST(TXButtonTest, GlowFillAndLabel)
{
    TXButton primary([] {}, QStringLiteral("SEND FAX"));
    EXPECT_TRUE(primary.hasGlow());
    // The label is shown with a capital at the start and the rest in lower case, whatever the
    // caller passed.
    EXPECT_EQ(primary.shownLabel(), QStringLiteral("Send fax"));
    EXPECT_EQ(primary.fillColor(), QuorvixColorsX::colors(&primary).primary);
    EXPECT_GE(primary.sizeHint().width(), 88);
    EXPECT_GE(primary.sizeHint().height(), 34);

    // An empty callback is what disables the button; there is no separate flag.
    TXButton disabled({}, QStringLiteral("Send"));
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_FALSE(disabled.hasGlow());
    EXPECT_EQ(disabled.fillColor(), QuorvixColorsX::colors(&disabled).barBackground);

    // A fill colour of its own takes the glow away even though the button is enabled.
    TXButton other([] {}, QStringLiteral("Cancel"), std::nullopt, QColor(Qt::white));
    EXPECT_FALSE(other.hasGlow());
    EXPECT_EQ(other.fillColor(), QColor(Qt::white));

    int runs = 0;
    TXButton counting([&] { ++runs; }, QStringLiteral("Go"));
    counting.click();
    EXPECT_EQ(runs, 1);
}

TEST(SnackBarTest, ShowsInTheWindowAndReplacesThePreviousOne)
{
    QWidget window;
    window.resize(600, 500);
    auto* child = new QWidget(&window);
    window.show();
    // QPointer becomes null when the view is deleted, which lets the test follow a view it does
    // not own.
    QPointer<SnackBarView> first = showSnackBar(QStringLiteral("First"), child);
    ASSERT_TRUE(first);
    // The bar is attached to the window, not to the child widget that was passed in.
    EXPECT_EQ(first->parentWidget(), &window);
    // QRect::bottom() is top + height - 1, so a bar flush with the lower edge of a 500 high window
    // gives 499.
    EXPECT_EQ(first->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(first->width(), window.width());
    QPointer<SnackBarView> second = showSnackBar(QStringLiteral("Second"), child);
    EXPECT_EQ(SnackBarView::shownIn(&window), second.data());
    // The replaced bar may be deleted after the call has returned, so the test waits for it, while
    // the window already reports the second one.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    // An empty message shows nothing and gives back a null pointer.
    EXPECT_FALSE(showSnackBar(QString(), child));
}

TEST(SnackBarTest, SnackBarDeletedByItsCallerIsForgottenByTheWindow)
{
    QWidget window;
    window.resize(600, 500);
    window.show();
    QPointer<SnackBarView> first = showSnackBar(QStringLiteral("First"), &window);
    ASSERT_TRUE(first);
    delete first.data();
    // The window must not keep a pointer to the deleted snackbar.
    EXPECT_EQ(window.property("quorvixSnackBar").value<QObject*>(), nullptr);
    QPointer<SnackBarView> second = showSnackBar(QStringLiteral("Second"), &window);
    EXPECT_EQ(SnackBarView::shownIn(&window), second.data());
}

TEST(ShimmerLoadingListTest, FollowsTheStreamAndItsShape)
{
    // Declared before the page, so it is destroyed after the lists that listen to it and belong to
    // the page.
    BehaviorSubject<bool> loading;
    QWidget page;
    auto* defaults = new ShimmerLoadingList(loading, 0, &page);
    auto* squares = new ShimmerLoadingList(loading, 10, &page, false, 35);
    // isVisible() needs a shown parent too, so the page is shown first and the later changes come
    // from the stream alone.
    page.show();
    EXPECT_FALSE(defaults->isVisible());
    loading.add(true);
    EXPECT_TRUE(defaults->isVisible());
    EXPECT_TRUE(defaults->circle());
    // The defaults give circles and an indent of 59; passing false and 35 gives squares and 49.
    EXPECT_EQ(defaults->dividerIndent(), 59);
    EXPECT_FALSE(squares->circle());
    EXPECT_EQ(squares->dividerIndent(), 49);
    loading.add(false);
    EXPECT_FALSE(defaults->isVisible());
    // The bar widths depend on the row index, so rows differ from each other but look the same
    // each time.
    EXPECT_EQ(ShimmerLoadingList::rowFractions(0).firstBar, 0.55);
    EXPECT_EQ(ShimmerLoadingList::rowFractions(7).secondBar, 0.62);
    EXPECT_EQ(ShimmerLoadingList::rowFractions(10).firstBar, 0.52);
}

TEST(LoadingFullPageWidgetTest, CoversItsParentWhileLoading)
{
    BehaviorSubject<bool> loading;
    QWidget page;
    page.resize(400, 300);
    auto* plain = new LoadingFullPageWidget(loading, &page, QString());
    auto* withText = new LoadingFullPageWidget(loading, &page, QStringLiteral("Saving..."));
    page.show();
    EXPECT_FALSE(plain->isVisible());
    loading.add(true);
    EXPECT_TRUE(plain->isVisible());
    // The overlay takes the parent's whole area without a layout.
    EXPECT_EQ(plain->geometry(), page.rect());
    // An empty text leaves the message out altogether.
    EXPECT_FALSE(plain->showsText());
    EXPECT_TRUE(withText->showsText());
    // The overlay follows the new size at once, without the event loop being run in between.
    page.resize(500, 350);
    EXPECT_EQ(plain->geometry(), page.rect());
}

TEST(ConnectingWidgetTest, ShowsTheCallerIdOrAnEmptyLine)
{
    BehaviorSubject<ConnectingWidget::Details> connecting;
    QWidget page;
    page.resize(500, 500);
    auto* card = new ConnectingWidget(connecting, &page);
    page.show();
    EXPECT_FALSE(card->isVisible());
    // The stream carries an optional map: a map shows the card and nullopt hides it.
    connecting.add(QMap<QString, QString>{{QStringLiteral("phone"), QStringLiteral("+15551234567")},
                                          {QStringLiteral("domainCallerId"), QStringLiteral("(555) 000-1111")}});
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->headingText(), CustomLocalizationsDelegate::stringsBase->callingFrom());
    EXPECT_EQ(card->callerIdText(), QStringLiteral("(555) 000-1111"));
    // Without domainCallerId the line is empty; the phone number is not used in its place.
    connecting.add(QMap<QString, QString>{{QStringLiteral("phone"), QStringLiteral("+15551234567")}});
    EXPECT_EQ(card->callerIdText(), QString());
    connecting.add(std::nullopt);
    EXPECT_FALSE(card->isVisible());
}

TEST(OpacityCustomWidgetTest, FlipsBetweenVisibleAndInvisible)
{
    EXPECT_EQ(OpacityCustomWidget::nextOpacity(1), 0);
    EXPECT_EQ(OpacityCustomWidget::nextOpacity(0), 1);
    // The next opacity is 1 minus the current one, so 0.25 gives 0.75 and the two ends swap.
    EXPECT_DOUBLE_EQ(OpacityCustomWidget::nextOpacity(0.25), 0.75);
    OpacityCustomWidget pulse(new QLabel(QStringLiteral("!")));
    EXPECT_EQ(pulse.targetOpacity(), 1);
    // The target changes at once, so the test need not wait for an animation.
    pulse.flip();
    EXPECT_EQ(pulse.targetOpacity(), 0);
    pulse.flip();
    EXPECT_EQ(pulse.targetOpacity(), 1);
}

TEST(OnInitWidgetTest, CallsItsHookOnceWithItself)
{
    std::vector<QWidget*> calls;
    OnInitWidget hooked(new QLabel(QStringLiteral("body")), [&](QWidget* context) { calls.push_back(context); });
    OnInitWidgetNoHideKeyBoard plain(new QLabel(QStringLiteral("body")), [&](QWidget* context) { calls.push_back(context); });
    hooked.show();
    hooked.hide();
    hooked.show();
    // The second widget is not shown at all, yet its hook ran, and after the first one's. So both
    // ran during construction, and showing the first widget twice added no call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], &hooked);
    EXPECT_EQ(calls[1], &plain);
}

// Gives the picker tests a temporary folder for real files and a dialog function that is put back
// after each test.
class QFilePickerTest : public ::testing::Test {
protected:
    // The dialog function is shared by the whole class, and the ones set here capture locals by
    // reference, so it must not outlive the test.
    void TearDown() override { QFilePicker::setDialog({}); }
    QString write(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(QFilePickerTest, OffersTheAttachmentKindsAndYieldsThePath)
{
    EXPECT_EQ(QFilePicker::nameFilter(), QStringLiteral("*.jpg *.doc *.pdf *.jpeg *.png *.docx *.xls *.xlsx *.mp3"));
    QString seenFilter;
    // The upper-case extension still matches the lower-case filter, so the comparison ignores
    // case.
    const QString pdf = write(QStringLiteral("contract.PDF"));
    QFilePicker::setDialog([&](QWidget*, const QString& filter) {
        seenFilter = filter;
        return pdf;
    });
    EXPECT_EQ(QFilePicker::pickFile(), pdf);
    EXPECT_EQ(seenFilter, QFilePicker::nameFilter());
}

TEST_F(QFilePickerTest, CancelAndOtherKindsYieldNothing)
{
    QFilePicker::setDialog([](QWidget*, const QString&) { return QString(); });
    // An empty path from the dialog means it was cancelled and becomes nullopt.
    EXPECT_EQ(QFilePicker::pickFile(), std::nullopt);
    // The file exists, so it is turned down for its extension. The choice is checked again after
    // the dialog, which may return something outside the filter.
    const QString script = write(QStringLiteral("run.sh"));
    QFilePicker::setDialog([&](QWidget*, const QString&) { return script; });
    EXPECT_EQ(QFilePicker::pickFile(), std::nullopt);
}

TEST(FileSelectedModelTest, ExtensionAndReadableSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.final.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    // Writes are buffered, so the file is closed before its size is read from disk.
    file.close();
    const FileSelectedModel model(path);
    EXPECT_EQ(model.path, path);
    // Just the part after the last dot counts, so "final" is not taken as part of the extension.
    EXPECT_EQ(model.extension(), QStringLiteral("pdf"));
    // 1536 / 1024 is 1.5, shown with one decimal and no space before the unit.
    EXPECT_EQ(model.size(), QStringLiteral("1.5KB"));
}

} // namespace

namespace {

// The mouse events go to a plain widget inside the content, so the wrapper has to notice them
// although they are not sent to it.
TEST(HideKeyBoardWidgetTest, ADragElsewhereEndsEditing)
{
    QWidget window;
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit();
    auto* empty = new QWidget();
    // Makes the area large enough for the points (20, 20) and (20, 80) to lie inside it.
    empty->setMinimumSize(200, 200);
    layout->addWidget(field);
    layout->addWidget(empty);
    auto* outer = new QVBoxLayout(&window);
    outer->addWidget(new HideKeyBoardWidget(content));
    window.show();
    window.activateWindow();
    field->setFocus();
    // The window becomes active (and the field takes the focus) once the
    // platform has handled the activation, later on a loaded machine.
    QUORVIX_NEEDS(waitUntil([&] { return field->hasFocus(); }, 5000), "no keyboard focus on this platform");

    // A click without a drag keeps the field editing.
    QTest::mousePress(empty, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(empty, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(field->hasFocus());

    QTest::mousePress(empty, Qt::LeftButton, {}, QPoint(20, 20));
    // A move has no button that caused it, hence NoButton, while LeftButton in the next argument
    // says the button is held. That and the 60 pixels down are what make this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 80), empty->mapToGlobal(QPointF(20, 80)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(empty, &move);
    QTest::mouseRelease(empty, Qt::LeftButton, {}, QPoint(20, 80));
    // The focus has gone by the time the button is released, without another widget being clicked
    // into.
    EXPECT_FALSE(field->hasFocus());
}

} // namespace
