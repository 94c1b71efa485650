#include "res/strings/custom_localizations_delegate.h"
#include "call_views_fakes.h"

#include "data/transfer/transfer_usage_store.h"
#include "support/fakes/stub_user_repository.h"
#include "support/wait.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/call/transfer/transfer_dialog.h"
#include "ui/call/transfer/transfer_list_model.h"
#include "ui/call/transfer/transfer_picker.h"
#include "ui/call/transfer/transfer_picker_button.h"
#include "ui/call/transfer/transfer_picker_model.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_dialog_view.h"

#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = TransferListModel::Kind;

Extension extension(const QString& number, const QString& description)
{
    Extension e;
    e.extension = number;
    e.description = description;
    return e;
}

class TransferPickerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TransferUsageStore store{dir.path()};
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    std::shared_ptr<StubUserRepository> users = std::make_shared<StubUserRepository>();
    const QString account = QStringLiteral("ana@quorvix.test|1001");

    void SetUp() override
    {
        calls->own = extension(QStringLiteral("1001"), QStringLiteral("Ana"));
        calls->extensions = {extension(QStringLiteral("20"), QStringLiteral("Warehouse")),
                             extension(QStringLiteral("1001"), QStringLiteral("Ana")),
                             extension(QString(), QStringLiteral("nobody")),
                             extension(QStringLiteral("1000"), QStringLiteral("Front desk")),
                             extension(QStringLiteral("100"), QStringLiteral("Reception"))};
        User user;
        user.email = QStringLiteral("ana@quorvix.test");
        users->user = Result<User>::success(user);
    }

    TransferPickerModel* loadedModel(QObject* parent = nullptr)
    {
        auto* m = new TransferPickerModel(calls, users, &store, parent);
        m->load();
        return m;
    }
    // One use of `target`, later than every use before it.
    void use(const QString& target, const QString& label, bool isExtension, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            spinFor(3);
            store.recordUse(account, target, label, isExtension);
        }
    }
    static QList<Kind> kinds(const TransferListModel& list)
    {
        QList<Kind> out;
        for (const auto& r : list.rows()) out << r.kind;
        return out;
    }
};

TEST_F(TransferPickerTest, ExtensionsAreSortedAsTextWithoutTheOwnOne)
{
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    EXPECT_FALSE(model->loading());
    QStringList numbers;
    for (const Extension& e : model->extensions()) numbers << e.extension;
    EXPECT_EQ(numbers, QStringList({"100", "1000", "20"}));
    EXPECT_EQ(model->accountKey(), account);

    model->setQuery(QStringLiteral("1001"));
    EXPECT_TRUE(model->filteredExtensions().isEmpty());
}

TEST_F(TransferPickerTest, TheAccountKeyStaysDefaultWithoutAUser)
{
    users->user = Result<User>::error(QStringLiteral("No User"));
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    EXPECT_EQ(model->accountKey(), QStringLiteral("default"));
}

TEST_F(TransferPickerTest, TheFilterMatchesNumbersAndDescriptionsAsWritten)
{
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    const struct {
        const char* query;
        QStringList numbers;
    } cases[] = {
        {"", {"100", "1000", "20"}},     {"10", {"100", "1000"}},  {"ware", {"20"}},
        {"FRONT", {"1000"}},             {" - ( ) . ", {"100", "1000", "20"}},
        {"front desk", {}},  // the description is not normalised: "frontdesk" is not in it
        {"xyz", {}},
    };
    for (const auto& c : cases) {
        model->setQuery(QString::fromLatin1(c.query));
        QStringList numbers;
        for (const Extension& e : model->filteredExtensions()) numbers << e.extension;
        EXPECT_EQ(numbers, c.numbers) << c.query;
    }
}

TEST_F(TransferPickerTest, AQueryOfSeparatorsOnlyCountsAsEmpty)
{
    use(QStringLiteral("1000"), QStringLiteral("Front desk"), true);
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    model->setQuery(QStringLiteral(" ( - ) . "));
    EXPECT_TRUE(model->showsRecent());
    EXPECT_FALSE(model->canTransfer());
    EXPECT_EQ(model->transferTo(model->query()), std::nullopt);
    model->setQuery(QStringLiteral("2"));
    EXPECT_FALSE(model->showsRecent());
    EXPECT_TRUE(model->canTransfer());
}

TEST_F(TransferPickerTest, MostUsedNeverRepeatsTheRecentTargetAndShowsAtMostFive)
{
    const QStringList targets = {"201", "202", "203", "204", "205", "206"};
    for (int i = 0; i < targets.size(); ++i) use(targets[i], QStringLiteral("Ext ") + targets[i], true, 6 - i);
    use(QStringLiteral("201"), QStringLiteral("Ext 201"), true);  // also the last used
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    ASSERT_TRUE(model->lastUsed());
    EXPECT_EQ(model->lastUsed()->target, QStringLiteral("201"));
    QStringList most;
    for (const TransferUsage& u : model->mostUsed()) most << u.target;
    EXPECT_EQ(most, QStringList({"202", "203", "204", "205", "206"}));
}

TEST_F(TransferPickerTest, ATypedNumberIsTransferredAndRecordedByItsDigits)
{
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    EXPECT_EQ(model->transferTo(QStringLiteral("(305) 555-0142")), QStringLiteral("3055550142"));
    EXPECT_EQ(model->transferTo(QStringLiteral("1000")), QStringLiteral("1000"));
    EXPECT_EQ(model->transferTo(QStringLiteral("*72#")), QStringLiteral("*72#"));
    const auto recent = store.mostUsed(account);
    ASSERT_EQ(recent.size(), 3);
    for (const TransferUsage& u : recent) {
        if (u.target == QStringLiteral("3055550142")) {
            EXPECT_FALSE(u.is_extension);
            EXPECT_EQ(u.label, QStringLiteral("(305) 555-0142"));
        } else if (u.target == QStringLiteral("1000")) {
            EXPECT_TRUE(u.is_extension);
            EXPECT_EQ(u.label, QStringLiteral("Front desk"));
        }
    }
}

TEST_F(TransferPickerTest, TheListShowsItsSectionsOnlyWithoutAQuery)
{
    use(QStringLiteral("3055550142"), QStringLiteral("(305) 555-0142"), false);
    use(QStringLiteral("1000"), QStringLiteral("Front desk"), true);
    std::unique_ptr<TransferPickerModel> model(loadedModel());
    TransferListModel list(model.get());
    EXPECT_EQ(kinds(list), QList<Kind>({Kind::section, Kind::usage, Kind::section, Kind::usage, Kind::section,
                                        Kind::extension, Kind::extension, Kind::extension}));
    const auto& rows = list.rows();
    EXPECT_EQ(rows[0].title, CustomLocalizationsDelegate::stringsBase->transferRecent().toUpper());
    EXPECT_TRUE(rows[1].highlighted);
    EXPECT_EQ(rows[1].title, QStringLiteral("Front desk"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("1000"));
    // A usage whose label is its shown number has no subtitle.
    EXPECT_EQ(rows[3].title, QStringLiteral("(305) 555-0142"));
    EXPECT_EQ(rows[3].subtitle, QString());
    EXPECT_TRUE(rows[3].trailing.startsWith(CustomLocalizationsDelegate::stringsBase->transferUses(1)));

    model->setQuery(QStringLiteral("zz"));
    list.rebuild();
    EXPECT_EQ(kinds(list), QList<Kind>({Kind::section, Kind::noMatches}));
}

TEST_F(TransferPickerTest, TheInputKeepsOnlyNumberExtensionAndNameCharacters)
{
    std::optional<QString> chosen;
    TransferPicker picker(TransferPickerStyle::desktop, [&](const QString& t) { chosen = t; }, {}, nullptr,
                          loadedModel());
    QTest::keyClicks(picker.input(), QStringLiteral("Ab_1@2 (3)-4.#*+!"));
    EXPECT_EQ(picker.input()->text(), QStringLiteral("Ab12 (3)-4.#*+"));
    EXPECT_TRUE(picker.transferButton()->isEnabled());

    picker.input()->setText(QStringLiteral(" - . "));
    EXPECT_FALSE(picker.transferButton()->isEnabled());
    QTest::keyClick(picker.input(), Qt::Key_Return);
    EXPECT_FALSE(chosen);

    picker.input()->setText(QStringLiteral("(305) 555-0142"));
    QTest::mouseClick(picker.transferButton(), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringLiteral("3055550142"));
}

TEST_F(TransferPickerTest, AClickOnARowTransfersToItsTarget)
{
    std::optional<QString> chosen;
    TransferPicker picker(TransferPickerStyle::desktop, [&](const QString& t) { chosen = t; }, {}, nullptr,
                          loadedModel());
    picker.resize(440, 560);
    picker.show();
    ASSERT_TRUE(waitUntil([&] { return picker.list()->isVisible(); }));
    const auto& rows = picker.listModel()->rows();
    const int row = static_cast<int>(std::find_if(rows.cbegin(), rows.cend(),
                                                  [](const auto& r) { return r.target == QStringLiteral("20"); }) -
                                     rows.cbegin());
    const QModelIndex index = picker.listModel()->index(row);
    QTest::mouseClick(picker.list()->viewport(), Qt::LeftButton, {}, picker.list()->visualRect(index).center());
    EXPECT_EQ(chosen, QStringLiteral("20"));
}

TEST_F(TransferPickerTest, WhileLoadingASpinnerShowsInPlaceOfTheList)
{
    calls->holdMyExtension = true;
    TransferPicker picker(TransferPickerStyle::desktop, {}, {}, nullptr, loadedModel());
    EXPECT_TRUE(picker.showsSpinner());
    EXPECT_TRUE(picker.list()->isHidden());
    calls->heldMyExtension(calls->own);
    EXPECT_FALSE(picker.showsSpinner());
}

class TransferDialogTest : public TransferPickerTest {
protected:
    AppNavigator nav;
    QWidget* home = new QWidget();
    void SetUp() override
    {
        TransferPickerTest::SetUp();
        nav.resize(1000, 760);
        nav.push(home);
        nav.show();
    }
};

TEST_F(TransferDialogTest, ClosingWithoutAChoiceTransfersNothing)
{
    QStringList targets;
    TransferPicker* picker = showTransferDialog(home, [&](const QString& t) { targets << t; }, loadedModel());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(nav.topKind(), AppNavigator::RouteKind::Dialog);
    QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);

    picker = showTransferDialog(home, [&](const QString& t) { targets << t; }, loadedModel());
    auto* view = qobject_cast<DesktopDialogView*>(nav.topView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->progress() >= 1.0; }));
    const QRect card = view->cardGeometry();
    EXPECT_LE(card.width(), 440);
    EXPECT_LE(card.height(), 560);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));  // outside the card
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(targets.isEmpty());
}

TEST_F(TransferDialogTest, AChoiceClosesTheDialogWithItsTarget)
{
    QStringList targets;
    TransferPicker* picker = showTransferDialog(home, [&](const QString& t) { targets << t; }, loadedModel());
    ASSERT_NE(picker, nullptr);
    picker->input()->setText(QStringLiteral("1000"));
    QTest::keyClick(picker->input(), Qt::Key_Return);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(targets, QStringList({"1000"}));
}

} // namespace
