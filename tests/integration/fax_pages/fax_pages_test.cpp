// The fax page as a user meets it, against the local test service: signed in
// with the demo account (fax role), the real home shell, page, controllers
// and repositories. Sending a fax with a PDF, an image and a Word document,
// opening a received fax's document, resending a sent fax, editing a fax
// line and searching both lists.

#include "integration/rest/signed_in_app.h"
#include "data/dao/token_dao.h"
#include "domain/repository/fax_repository.h"
#include "support/own_data_folder.h"
#include "support/zip_bytes.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list_view/paged_list_frame.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/fax/edit_fax_configuration_page.h"
#include "ui/fax/fax_attachment_view.h"
#include "ui/fax/fax_config_tab_body.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/fax_page.h"
#include "ui/fax/new_fax_page.h"
#include "ui/fax/resend_fax_page.h"
#include "ui/home/home_page.h"
#include "ui/home/home_tab.h"
#include "utils/document_util.h"
#include "utils/q_file_picker.h"
#include "utils/quorvix_open_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kNetworkMs = 20000;
const char* kStillSending = "0e5f9a10-0000-4000-9000-000000000001";
const char* kSentAndDone = "0e5f9a10-0000-4000-9000-000000000002";

class FaxPageAgainstServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.signIn(kDemoEmail, kDemoPassword, kNetworkMs));
        const auto token = app.injector().getDependency<TokenDao>()->getSavedToken();
        ASSERT_TRUE(token);
        accessToken = token->token;
        controlCall("POST", ApiRoute("/_test/fax/isolate"), {{QStringLiteral("token"), accessToken}});
        QuorvixOpenFile::setLauncher([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        navigator.resize(1200, 800);
        home = new HomePage();
        navigator.push(home);
        navigator.show();
        ASSERT_TRUE(waitUntil([&] { return home->isWired(); }, kNetworkMs));
        home->onPageSelected(static_cast<int>(HomeTab::fax));
        page = qobject_cast<FaxPage*>(home->pageAt(static_cast<int>(HomeTab::fax)));
        ASSERT_NE(page, nullptr) << "the Fax slot does not hold the fax page";
        ASSERT_TRUE(settled(page->receivedTab(), 6));
        ASSERT_TRUE(settled(page->sentTab(), 15));
    }

    void TearDown() override
    {
        QFilePicker::setDialog(nullptr);
        QuorvixOpenFile::setLauncher(nullptr);
        if (SnackBarView* view = SnackBarView::shownIn(&navigator)) view->dismiss();
        app.close(navigator);
    }

    static QStringList ids(const FaxListTab* tab)
    {
        QStringList out;
        for (const FaxModel& fax : tab->rows().rows()) out << fax.faxFileUuid.value_or(QString());
        return out;
    }
    ::testing::AssertionResult settled(const FaxListTab* tab, int count) const
    {
        const bool ok = waitUntil(
            [&] {
                return tab->rows().rowCount() == count
                    && !page->controller().receivedFaxFullLoadingStream().valueOrNull().value_or(false)
                    && !page->controller().sendFaxFullLoadingStream().valueOrNull().value_or(false);
            },
            kNetworkMs);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "rows " << tab->rows().rowCount() << ", expected " << count;
    }
    const FaxModel* sentFax(const QString& id) const
    {
        for (const FaxModel& fax : page->sentTab()->rows().rows())
            if (fax.faxFileUuid == id) return &fax;
        return nullptr;
    }
    template <class P>
    P* sheet() const
    {
        P* found = nullptr;
        waitUntil([&] { return (found = navigator.findChild<P*>()) != nullptr; }, 2000);
        return found;
    }
    QString snack()
    {
        SnackBarView* view = SnackBarView::shownIn(&navigator);
        return view ? view->message() : QString();
    }
    QJsonArray uploads()
    {
        return controlCall("POST", ApiRoute("/_test/fax/uploads"), {{QStringLiteral("token"), accessToken}}).toArray();
    }

    OwnDataFolder data;
    QTemporaryDir picks;
    SignedInApp app;
    QString accessToken;
    AppNavigator navigator;
    HomePage* home = nullptr;
    FaxPage* page = nullptr;
    QStringList opened;
};

}  // namespace

// A PDF, a photo and a Word document, picked in the form and shown under
// their names: the photo goes as its fax copy, which is removed once the
// fax was accepted; the fax is then first in Sent with its status.
TEST_F(FaxPageAgainstServiceTest, SendsAFaxWithAPdfAnImageAndAWordDocumentAndShowsItInSent)
{
    const QString pdfPath = picks.filePath(QStringLiteral("contract.pdf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVIX_SERVICE_DOCUMENTS "/fax.pdf"), pdfPath));
    const QString photoPath = picks.filePath(QStringLiteral("receipt.png"));
    QImage photo(1240, 1754, QImage::Format_RGB32);
    photo.fill(Qt::white);
    ASSERT_TRUE(photo.save(photoPath));
    const QString letterPath = picks.filePath(QStringLiteral("Cover Letter.DOCX"));
    {
        QFile letter(letterPath);
        ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
        letter.write(ZipBytes::wordDocument(QStringLiteral("Please find the receipts attached.")));
    }
    QStringList toPick{pdfPath, photoPath, letterPath};
    QFilePicker::setDialog([&](QWidget*, const QString&) { return toPick.isEmpty() ? QString() : toPick.takeFirst(); });

    page->openNewFax();
    auto* form = sheet<NewFaxPage>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !form->fromNumber().isEmpty(); }, kNetworkMs));
    EXPECT_EQ(form->fromNumber(), QStringLiteral("+13055550190"));
    QTest::keyClicks(form->recipientField()->lineEdit(), QStringLiteral("3055558812"));
    form->nameText()->setText(QStringLiteral("Integration Receipts"));
    form->notesText()->setText(QStringLiteral("Two documents"));
    form->addFile();
    form->addFile();
    form->addFile();
    EXPECT_EQ(snack(), QString());
    ASSERT_EQ(form->attachmentViews().size(), 3);
    const QString copy = form->attachmentViews().at(1)->path();
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(QFileInfo::exists(copy));
    const QStringList picked{QStringLiteral("contract.pdf"), QStringLiteral("receipt.png"),
                             QStringLiteral("Cover Letter.DOCX")};
    for (int n = 0; n < 3; ++n) {
        const FaxAttachmentView* view = form->attachmentViews().at(n);
        EXPECT_EQ(view->caption(),
                  picked[n] + QStringLiteral("  (") + DocumentUtil::getFileSize(view->path()) + QLatin1Char(')'));
    }

    form->sendPressed();
    ASSERT_TRUE(waitUntil([&] { return navigator.findChild<NewFaxPage*>() == nullptr; }, kNetworkMs)) << snack().toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(photoPath));
    EXPECT_EQ(page->tabController()->index(), FaxPage::kSentTab);
    ASSERT_TRUE(waitUntil(
        [&] {
            return page->sentTab()->rows().rowCount() > 0
                && page->sentTab()->rowAt(0).title == QStringLiteral("Integration Receipts");
        },
        kNetworkMs));
    const FaxRow row = page->sentTab()->rowAt(0);
    ASSERT_TRUE(row.pill);
    EXPECT_EQ(row.pill->name, QStringLiteral("in progress"));
    EXPECT_EQ(row.leading, FaxRow::Leading::inProgress);
    EXPECT_EQ(row.actions, (QList<FaxRow::Action>{FaxRow::Action::download}));

    const QJsonArray sent = uploads();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject upload = sent[0].toObject();
    const QJsonObject fields = upload[QStringLiteral("fields")].toObject();
    EXPECT_EQ(fields[QStringLiteral("faxDestination")].toString(), QStringLiteral("13055558812"));
    EXPECT_EQ(fields[QStringLiteral("faxCallerIdNumber")].toString(), QStringLiteral("+13055550190"));
    const QJsonArray files = upload[QStringLiteral("files")].toArray();
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(files[0].toObject()[QStringLiteral("filename")].toString().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(files[1].toObject()[QStringLiteral("filename")].toString().endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(files[2].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("Cover Letter.DOCX"));
    EXPECT_EQ(files[2].toObject()[QStringLiteral("content_type")].toString(),
              QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
}

// A received fax's document is saved in the download folder under the
// number's digits and the time, and opened; a fax still being sent says so
// instead.
TEST_F(FaxPageAgainstServiceTest, OpensAReceivedFaxsDocument)
{
    const FaxModel received = page->receivedTab()->rows().rowAt(0);
    const QDateTime asked = QDateTime::currentDateTime();
    page->download(received, true);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, kNetworkMs)) << snack().toStdString();
    const QDateTime answered = QDateTime::currentDateTime();
    const QFileInfo saved(opened.first());
    EXPECT_EQ(saved.absolutePath(), QDir(DocumentUtil::downloadDirectoryPath()).absolutePath());
    // The newest received fax comes from +1 786 555 3000: the number's
    // digits, "_" and the local time of the request, to the second (one of
    // the seconds between asking and the answer).
    QStringList expected;
    for (QDateTime second = asked.addMSecs(-asked.time().msec()); second <= answered; second = second.addSecs(1))
        expected << QStringLiteral("17865553000_") + second.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"))
                + QStringLiteral(".pdf");
    EXPECT_TRUE(expected.contains(saved.fileName())) << saved.fileName().toStdString() << " not in "
                                                     << expected.join(QStringLiteral(", ")).toStdString();
    QFile file(saved.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QFile original(QStringLiteral(QUORVIX_SERVICE_DOCUMENTS "/fax.pdf"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original.readAll());

    // The same fax again: a second file, the first one kept.
    page->download(received, true);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }, kNetworkMs));
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_TRUE(QFileInfo::exists(opened[0]));

    const FaxModel* sending = sentFax(QString::fromLatin1(kStillSending));
    ASSERT_NE(sending, nullptr);
    page->download(*sending, false);
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }, kNetworkMs));
    EXPECT_EQ(snack(), QStringLiteral("Sorry, fax view is unavailable while transmitting"));
    EXPECT_EQ(opened.size(), 2);
}

// A sent fax resent to another number: the Sent list shows the new fax.
TEST_F(FaxPageAgainstServiceTest, ResendsASentFaxToAnotherNumber)
{
    page->tabController()->animateTo(FaxPage::kSentTab);
    const FaxModel* done = sentFax(QString::fromLatin1(kSentAndDone));
    ASSERT_NE(done, nullptr);
    page->openResend(*done);
    auto* form = sheet<ResendFaxPage>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->recipientText()->text(), QStringLiteral("305-555-2001"));
    form->recipientText()->setText(QStringLiteral("212-555-0147"));
    form->sendPressed();
    ASSERT_TRUE(waitUntil([&] { return navigator.findChild<ResendFaxPage*>() == nullptr; }, kNetworkMs))
        << snack().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            return page->sentTab()->rows().rowCount() > 0
                && page->sentTab()->rows().rowAt(0).faxDestination == QStringLiteral("12125550147");
        },
        kNetworkMs));
    EXPECT_EQ(page->sentTab()->rows().rowAt(0).recipientName, QStringLiteral("Grace Hopper"));
}

// A fax line's name and e-mail edited: saved by the service, then shown.
TEST_F(FaxPageAgainstServiceTest, EditsAFaxLinesNameAndEmail)
{
    page->tabController()->animateTo(FaxPage::kConfigTab);
    auto& lines = page->controller().faxConfigurationStream();
    ASSERT_TRUE(waitUntil([&] { return lines.hasValue() && lines.value().size() == 2; }, kNetworkMs));
    EXPECT_EQ(page->configTab()->rowCount(), 2);
    const FaxConfiguration line = lines.value().first();
    page->configTab()->edit(line);
    auto* form = sheet<EditFaxConfigurationPage>();
    ASSERT_NE(form, nullptr);
    form->nameText()->setText(QStringLiteral("Front Desk Fax"));
    form->emailText()->setText(QStringLiteral("frontdesk@acme.test"));
    form->save();
    ASSERT_TRUE(waitUntil([&] { return navigator.findChild<EditFaxConfigurationPage*>() == nullptr; }, kNetworkMs))
        << snack().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            return lines.value().size() == 2 && lines.value().first().faxCallerIdName == QStringLiteral("Front Desk Fax");
        },
        kNetworkMs));
    EXPECT_EQ(lines.value().first().faxEmail, QStringLiteral("frontdesk@acme.test"));
}

// Both lists searched through their search bars; a search without hits
// shows the empty state, clearing it brings the list back.
TEST_F(FaxPageAgainstServiceTest, SearchesBothLists)
{
    FaxListTab* received = page->receivedTab();
    QTest::keyClicks(received->searchBar()->searchField(), QStringLiteral("Alan"));
    ASSERT_TRUE(settled(received, 2));
    for (const FaxModel& fax : received->rows().rows()) EXPECT_EQ(fax.faxCallerIdName, QStringLiteral("Alan Turing"));

    page->tabController()->animateTo(FaxPage::kSentTab);
    FaxListTab* sent = page->sentTab();
    QTest::keyClicks(sent->searchBar()->searchField(), QStringLiteral("Grace"));
    ASSERT_TRUE(waitUntil([&] { return sent->rows().rowCount() > 0 && sent->rows().rowCount() < 15; }, kNetworkMs));
    for (const FaxModel& fax : sent->rows().rows()) EXPECT_EQ(fax.recipientName, QStringLiteral("Grace Hopper"));
    EXPECT_EQ(sent->rowAt(0).searchText, QStringLiteral("Grace"));

    sent->searchBar()->searchField()->clear();
    QTest::keyClicks(sent->searchBar()->searchField(), QStringLiteral("nobody-at-all"));
    ASSERT_TRUE(settled(sent, 0));
    EXPECT_TRUE(sent->frame()->emptyStateShown());
    sent->searchBar()->clearAndSearch();
    ASSERT_TRUE(settled(sent, 15));
    // The received list kept its search.
    EXPECT_EQ(received->rows().rowCount(), 2);
}
