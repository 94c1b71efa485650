#include "ui/common/desktop_launcher.h"

#include "res/strings/custom_localizations_delegate.h"
#include "support/current_strings.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/notices/toast_view.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/media_manager/media_share_sheet.h"
#include "ui/message/conversation/message_links.h"
#include "ui/settings/external_links.h"
#include "utils/quorvix_open_file.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const StringsBase& launcherStrings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

class DesktopLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DesktopLauncher::setOpener([this](const QUrl& url) {
            handed << url;
            return desktopTakes;
        });
    }
    void TearDown() override
    {
        DesktopLauncher::setOpener({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
    QList<QUrl> handed;
    bool desktopTakes = true;
};

// What may reach the desktop, whichever screen asks.
TEST_F(DesktopLauncherTest, OnlyWhatTheClientMayOpenReachesTheDesktop)
{
    const QString pdf = write(QStringLiteral("fax.pdf"), "%PDF-1.4\n%%EOF\n");
    const QString script = write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    struct Case {
        QUrl url;
        bool allowed;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("https://help.example.com/faq")), true},
        {QUrl(QStringLiteral("http://example.com")), true},
        {QUrl(QStringLiteral("https:///no-host")), false},
        // A user name or password before the host hides where it leads.
        {QUrl(QStringLiteral("https://mailto:x@example.com")), false},
        {QUrl(QStringLiteral("https://help.example.com@other.example.com/faq")), false},
        {QUrl(QStringLiteral("mailto:help@x.example?subject=hi&body=x")), true},
        {QUrl(QStringLiteral("javascript:alert(1)")), false},
        {QUrl(QStringLiteral("ftp://example.com/file")), false},
        {ExternalLinks::mailto(QStringLiteral("help@x.example"), QStringLiteral("a&b=c?"), QStringLiteral("hi")), true},
        {QUrl(QStringLiteral("mailto:help@x.example?cc=other@y.example")), false},
        {QUrl(QStringLiteral("mailto:not-an-address")), false},
        {ExternalLinks::tel(QStringLiteral("+18005550100")), true},
        {ExternalLinks::sms(QStringLiteral("+18005550100")), true},
        {QUrl(QStringLiteral("tel:call-me")), false},
        {QUrl::fromLocalFile(pdf), true},
        {QUrl::fromLocalFile(dir.path()), true},
        {QUrl::fromLocalFile(script), false},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.pdf"))), false},
        {QUrl(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        handed.clear();
        EXPECT_EQ(DesktopLauncher::mayOpen(c.url), c.allowed);
        EXPECT_EQ(DesktopLauncher::open(c.url),
                  c.allowed ? DesktopLauncher::Outcome::opened : DesktopLauncher::Outcome::refused);
        EXPECT_EQ(handed.size(), c.allowed ? 1 : 0);
    }
}

// An address from a message text becomes a link only when it is one address,
// and then exactly that address: nothing in it turns into a query.
TEST_F(DesktopLauncherTest, AMessageAddressIsCheckedAndKeptWhole)
{
    struct Case {
        QString text;
        QString address;  // empty: refused
    };
    const Case cases[] = {
        {QStringLiteral("ana.b+c@example.org"), QStringLiteral("ana.b+c@example.org")},
        {QStringLiteral(" ana@example.org "), QStringLiteral("ana@example.org")},
        {QStringLiteral("ab%3Fsubject=x@example.org"), QStringLiteral("ab%3Fsubject=x@example.org")},
        {QStringLiteral("a%26cc=b@example.org"), QStringLiteral("a%26cc=b@example.org")},
        {QStringLiteral("ana@example.org?subject=x"), QString()},
        {QStringLiteral("ana@example.org&cc=b@example.org"), QString()},
        {QStringLiteral("not an address"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QUrl url = MessageLinks::mailAddress(c.text);
        if (c.address.isEmpty()) {
            EXPECT_TRUE(url.isEmpty());
            continue;
        }
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(QUrl::FullyDecoded), c.address);
        EXPECT_FALSE(url.hasQuery());
        // What the mail program reads back, decoding the link once.
        EXPECT_EQ(QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).mid(7).toUtf8()), c.address);
        EXPECT_TRUE(DesktopLauncher::mayOpen(url));
    }
}

// A link nothing opened, or one refused, is said on the window; an opened one
// says nothing.
TEST_F(DesktopLauncherTest, ALinkNothingOpenedIsSaid)
{
    AppNavigator nav;
    nav.resize(700, 500);
    auto* page = new QWidget();
    nav.push(page);
    nav.show();
    struct Case {
        const char* name;
        QUrl url;
        bool takes;
        QString said;
    };
    const Case cases[] = {
        {"opened", QUrl(QStringLiteral("https://example.com")), true, QString()},
        {"no browser", QUrl(QStringLiteral("https://example.com")), false, launcherStrings().noProgramForLink()},
        {"no mail program", DesktopLauncher::mailAddress(QStringLiteral("ana@example.org")), false,
         launcherStrings().noProgramForLink()},
        {"refused address", MessageLinks::mailAddress(QStringLiteral("ana@example.org?x=y")), true,
         launcherStrings().addressNotOpened()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (SnackBarView* old = SnackBarView::shownIn(&nav)) old->dismiss();
        desktopTakes = c.takes;
        EXPECT_EQ(DesktopLauncher::openLink(page, c.url), c.said.isEmpty());
        SnackBarView* shown = SnackBarView::shownIn(&nav);
        EXPECT_EQ(shown ? shown->message() : QString(), c.said);
    }
}

// A saved invoice, on a page of a navigator, that nothing on the desktop
// opens.
class SavedFileTest : public DesktopLauncherTest {
protected:
    AppNavigator nav;
    QWidget* page = new QWidget();
    QString invoice;

    void SetUp() override
    {
        DesktopLauncherTest::SetUp();
        nav.resize(700, 600);
        nav.push(page);
        nav.show();
        invoice = write(QStringLiteral("invoice_7.pdf"), "%PDF-1.4\n%%EOF\n");
        desktopTakes = false;
    }
};

// "Show in folder" where nothing shows folders: the sheet stays, says the
// folder could not be shown (not that a link could not be opened), and keeps
// the folder's path in view, to be selected or copied, in either language.
TEST_F(SavedFileTest, AFolderNothingShowedKeepsItsPathInView)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(invoice).absolutePath());
    EXPECT_FALSE(DesktopLauncher::openFile(page, invoice));
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->shownFolder().isEmpty());

    handed.clear();
    sheet->pressShowInFolder();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first(), QUrl::fromLocalFile(QFileInfo(invoice).absolutePath()));
    // Whatever would close the sheet has had its turn: a close queued or
    // deferred, the deletion after it. A closing sheet leaves the top of the
    // navigator at once, while its closing transition still shows it.
    settle();
    ASSERT_EQ(nav.findChild<MediaShareSheet*>(), sheet) << "the sheet stays";
    EXPECT_EQ(nav.top(), sheet) << "the sheet stays open";
    EXPECT_EQ(nav.topKind(), AppNavigator::RouteKind::Dialog);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(SnackBarView::shownIn(&nav), nullptr) << "no word of a link";
    EXPECT_EQ(sheet->note(), launcherStrings().folderNotShown());
    EXPECT_EQ(sheet->shownFolder(), folder);
    auto* path = sheet->findChild<QLineEdit*>();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->isVisible());
    EXPECT_TRUE(path->isReadOnly());
    path->selectAll();
    EXPECT_EQ(path->selectedText(), folder);

    QGuiApplication::clipboard()->clear();
    sheet->pressCopyFolder();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    ASSERT_NE(AppToast::current(), nullptr);
    EXPECT_EQ(AppToast::current()->message(), launcherStrings().copiedToClipboard());
    AppToast::dismiss();

    // In Spanish the words change and the path stays.
    CustomLocalizationsDelegate().load(AppLocale::spanish());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&nav, &change);
    EXPECT_EQ(sheet->note(), QStringLiteral("No se pudo mostrar la carpeta: ningún programa de este equipo la abrió. "
                                            "El archivo está en esta carpeta:"));
    EXPECT_EQ(sheet->shownFolder(), folder);
    CustomLocalizationsDelegate().load(AppLocale::english());
    QCoreApplication::sendEvent(&nav, &change);

    // A folder shown after all closes the sheet.
    desktopTakes = true;
    sheet->pressShowInFolder();
    ASSERT_TRUE(waitUntil([&] { return nav.findChild<MediaShareSheet*>() == nullptr; }));
}

// A saved file nothing opened: a sheet says so and where it is, named as it
// is there (not by the name offered for a copy), with "Show in folder"; a
// file gone is said.
TEST_F(SavedFileTest, ASavedFileNothingOpenedSaysWhereItIs)
{
    EXPECT_FALSE(DesktopLauncher::openFile(page, invoice, QStringLiteral("5563765f-upload.pdf")));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().toLocalFile(), QFileInfo(invoice).canonicalFilePath());
    auto* sheet = nav.findChild<MediaShareSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->note(), launcherStrings().noProgramForFile() + QStringLiteral("\n") + QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(sheet->title(), QStringLiteral("invoice_7.pdf"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(sheet->title())));
    QString shown;
    MediaShareSheet::setFolderOpener([&](const QString& folder) {
        shown = folder;
        return true;
    });
    sheet->pressShowInFolder();
    MediaShareSheet::setFolderOpener({});
    EXPECT_EQ(shown, QFileInfo(invoice).absolutePath());
    ASSERT_TRUE(waitUntil([&] { return nav.findChild<MediaShareSheet*>() == nullptr; })) << "shown: the sheet closes";

    QFile::remove(invoice);
    EXPECT_FALSE(DesktopLauncher::openFile(page, invoice));
    ASSERT_NE(SnackBarView::shownIn(&nav), nullptr);
    EXPECT_EQ(SnackBarView::shownIn(&nav)->message(), launcherStrings().fileMissing());
}

}  // namespace
