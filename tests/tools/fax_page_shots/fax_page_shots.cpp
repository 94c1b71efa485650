// Screenshots of the fax screens over sample data.
//
//   quorvix_fax_page_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "di/injector.h"
#include "domain/exceptions/socket_exception.h"
#include "support/fakes/call_start_fakes.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "support/zip_bytes.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/call_history/tab_controller.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/fax/edit_fax_configuration_bloc.h"
#include "ui/fax/edit_fax_configuration_page.h"
#include "ui/fax/fax_bloc.h"
#include "ui/fax/fax_config_tab_body.h"
#include "ui/fax/fax_list_tab.h"
#include "ui/fax/fax_page.h"
#include "ui/fax/new_fax_bloc.h"
#include "ui/fax/new_fax_page.h"
#include "ui/fax/resend_fax_bloc.h"
#include "ui/fax/resend_fax_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Builds one fax whose id, page figure and date all follow from n. A null name or note leaves that
// field unset instead of empty, so the pages also meet faxes that lack them.
FaxModel fax(int n, const char* name, const char* number, std::optional<FaxStatus> status, const char* notes = nullptr)
{
    FaxModel f;
    f.faxFileUuid = QStringLiteral("fax-%1").arg(n);
    f.faxCallerIdNumber = QStringLiteral("+13055550190");
    f.faxCallerIdName = QStringLiteral("Acme Plumbing");
    f.faxDestination = QString::fromLatin1(number);
    if (name) f.recipientName = QString::fromLatin1(name);
    if (notes) f.notes = QString::fromUtf8(notes);
    // Cycles through 1 to 4: n = 1 gives 2, n = 3 gives 4 and n = 4 gives 1 again.
    f.faxEpoch = 1 + n % 4;
    f.status = std::move(status);
    // Steps back seven hours per n, so fax 1 is 7 hours old and fax 6 is 42 hours old. A higher n
    // is therefore an older fax, and lists written with rising n run newest first.
    f.faxDate = QDateTime::currentDateTime().addSecs(-3600 * 7 * n);
    return f;
}

// Answers from sample data on the event loop (never while `hold`; empty
// lists while `empty`; the service unreachable while `refused`).
class SampleFaxes : public FaxRepository {
public:
    // The flags are read at the moment of a request, hold before refused and refused before empty.
    // Set them before opening the page that is to show the state.
    bool hold = false;
    bool empty = false;
    bool refused = false;
    static AppError refusal() { return AppError::of(SocketException(QStringLiteral("Connection refused"))); }

    void getFaxes(bool outbox, int page, int, const QString& terms, Answer<QList<FaxModel>> done) override
    {
        // The callback is dropped, not queued, so clearing the flag later does not answer this
        // request. The page has to ask again.
        if (hold) return;
        if (refused) {
            QTimer::singleShot(0, [done] { done(Result<QList<FaxModel>>::error(refusal())); });
            return;
        }
        QList<FaxModel> out;
        // The whole sample sits on page 1. Later pages succeed with an empty list, so a list that
        // loads on while scrolling comes to an end.
        if (!empty && page == 1) {
            for (const FaxModel& f : outbox ? sent() : received()) {
                // The search looks at both names joined together, ignoring case. Sent faxes carry
                // the caller name "Acme Plumbing", so "acme" finds all six of them, while "gra"
                // finds just Grace Hopper.
                const QString text = f.recipientName.value_or(QString()) + f.faxCallerIdName.value_or(QString());
                if (terms.isEmpty() || text.contains(terms, Qt::CaseInsensitive)) out << f;
            }
        }
        QTimer::singleShot(0, [done, out] { done(Result<QList<FaxModel>>::success(out)); });
    }
    void getFaxConfigurations(int, int, Answer<QList<FaxConfiguration>> done) override
    {
        if (hold) return;
        if (refused) {
            QTimer::singleShot(0, [done] { done(Result<QList<FaxConfiguration>>::error(refusal())); });
            return;
        }
        QList<FaxConfiguration> out;
        if (!empty) out = lines();
        QTimer::singleShot(0, [done, out] { done(Result<QList<FaxConfiguration>>::success(out)); });
    }
    // These four leave their callback uncalled, so a send, resend or save that gets this far stays
    // without a result.
    void getFaxDocument(const QString&, const DocumentModel&, Answer<QString>) override {}
    void sendNewFax(const NewFaxModel&, Answer<bool>) override {}
    void resendFax(const QString&, const QString&, Answer<bool>) override {}
    void updateFaxConfiguration(const FaxConfiguration&, Answer<bool>) override {}
    bool cleanCache() override { return true; }

    // Covers the three status codes used here, a fax without a status, one without a recipient
    // name and one with notes. The order matters, because main resends the fax at index 1.
    static QList<FaxModel> sent()
    {
        return {fax(1, "Ada Lovelace", "13055552000", FaxStatus{1, QStringLiteral("in progress")}),
                fax(2, "Grace Hopper", "13055552001", FaxStatus{2, QStringLiteral("sent")},
                    "Signed contract, pages 1 to 3. Please call back once received."),
                fax(3, nullptr, "13055552002", FaxStatus{3, QStringLiteral("failed")}),
                fax(4, "Edsger Dijkstra", "13055552003", std::nullopt),
                fax(5, "Barbara Liskov", "13055552004", FaxStatus{2, QStringLiteral("sent")}),
                fax(6, "Alan Turing & Co", "13055552005", FaxStatus{2, QStringLiteral("sent")})};
    }
    static QList<FaxModel> received()
    {
        QList<FaxModel> out;
        const char* names[] = {"Alan Turing", "Edsger Dijkstra", nullptr, "Ada Lovelace", "Grace Hopper"};
        for (int n = 0; n < 5; ++n) {
            // Starting at 10 keeps the ids fax-10 to fax-14 apart from the sent ones, fax-1 to
            // fax-6, and makes these faxes 70 to 98 hours old.
            FaxModel f = fax(n + 10, nullptr, "13055550190", std::nullopt);
            f.faxCallerIdNumber = QStringLiteral("+1786555300%1").arg(n);
            // The helper has already filled in "Acme Plumbing" as the caller, so a null name has
            // to clear the field for the row to show a fax from an unnamed caller.
            if (names[n]) f.faxCallerIdName = QString::fromLatin1(names[n]);
            else f.faxCallerIdName.reset();
            f.status.reset();
            out << f;
        }
        return out;
    }
    // The first line is complete and the second has neither name nor email, so the list shows both
    // cases. The edit form in main opens the first one.
    static QList<FaxConfiguration> lines()
    {
        FaxConfiguration a;
        a.faxUuid = QStringLiteral("l1");
        a.faxCallerIdName = QStringLiteral("Acme Plumbing");
        a.faxCallerIdNumber = QStringLiteral("+13055550190");
        a.faxEmail = QStringLiteral("fax@acme.test");
        FaxConfiguration b;
        b.faxUuid = QStringLiteral("l2");
        b.faxCallerIdNumber = QStringLiteral("+13055550191");
        return {a, b};
    }
};

QString samplePicture(const QString& dir)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 1200, 900);
    gradient.setColorAt(0, QColor(0xF4A261));
    gradient.setColorAt(1, QColor(0x2A9D8F));
    // A new QImage has undefined pixels, so the gradient must cover the whole picture before the
    // frame is drawn on it.
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(Qt::white, 18));
    p.drawRect(image.rect().adjusted(120, 120, -120, -120));
    // Ends the painting before the image is written, so the saved file holds the finished drawing.
    p.end();
    const QString path = dir + QStringLiteral("/receipt.png");
    image.save(path);
    return path;
}

QString samplePdf(const QString& dir)
{
    // The file is a PDF header followed by 48000 spaces, 48009 bytes in all. It has the right
    // signature and a believable size but no pages, so it serves for attaching, not for rendering.
    const QString path = dir + QStringLiteral("/contract.pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray("%PDF-1.4\n") + QByteArray(48000, ' '));
    return path;
}

QString sampleLetter(const QString& dir)
{
    const QString path = dir + QStringLiteral("/Cover letter.docx");
    QFile f(path);
    // The content is a real zip container, as .docx requires, so a check of the leading bytes
    // agrees with the extension. The file is closed when f goes out of scope, before the caller
    // uses the path.
    if (f.open(QIODevice::WriteOnly)) f.write(ZipBytes::wordDocument(QStringLiteral("Dear Grace")));
    return path;
}

QString sampleSound(const QString& dir)
{
    const QString path = dir + QStringLiteral("/voicemail.mp3");
    QFile f(path);
    // Begins with the ID3 mark of an MP3 file, so the content as well as the name says that this
    // is sound.
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray("ID3\x04", 4) + QByteArray(2000, '\0'));
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("fax-page-shots"));
    // One repository is shared by all the blocs, so a flag changed here takes effect in whichever
    // page asks next.
    auto faxes = std::make_shared<SampleFaxes>();
    auto logger = std::make_shared<SilentLogger>();
    // The new injector has to be installed before instance() is called, so that the registrations
    // below go into it.
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([logger](Injector&) { return logger; });
    // The factories hold references to faxes and logger, which are locals of main, so they must
    // not run after main has left. The injector is taken down at the end while both still exist.
    i.registerFactory<FaxBloC>([&](Injector&) { return std::make_shared<FaxBloC>(faxes, logger); });
    i.registerFactory<NewFaxBloC>([&](Injector&) { return std::make_shared<NewFaxBloC>(faxes, logger); });
    i.registerFactory<ResendFaxBloC>([&](Injector&) { return std::make_shared<ResendFaxBloC>(faxes, logger); });
    i.registerFactory<EditFaxConfigurationBloC>(
        [&](Injector&) { return std::make_shared<EditFaxConfigurationBloC>(logger, faxes); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    // Holds the sample attachments and deletes them when main ends. It is declared before the
    // navigator and so outlives it, which keeps the files in place as long as a page may refer to
    // them.
    QTemporaryDir files;
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(1100, 760);
    navigator.show();
    const auto shot = [&](const char* name) {
        // The &= keeps an earlier failure while the remaining shots are still taken, so one bad
        // file does not stop the run but does turn the exit code into 1.
        ok &= saveShot(&navigator, dir.filePath(QString::fromLatin1(name) + suffix));
    };
    // Pushes a fresh page and lets the event loop run, without which the zero-delay answers of the
    // repository would not arrive before the shot. The returned pointer is good until that page is
    // closed.
    const auto open = [&] {
        auto* page = new FaxPage();
        navigator.push(page);
        spinFor(700);
        return page;
    };
    const auto close = [&] {
        navigator.pop();
        spinFor(300);
    };

    // Requests made by this page are never answered, which keeps it in its loading state for the
    // shot.
    faxes->hold = true;
    open();
    shot("loading");
    close();
    // The held requests are lost, so the next state needs a newly opened page rather than this
    // one.
    faxes->hold = false;
    faxes->empty = true;
    FaxPage* page = open();
    shot("received-empty");
    page->tabController()->animateTo(FaxPage::kSentTab);
    spinFor(400);
    shot("sent-empty");
    page->tabController()->animateTo(FaxPage::kConfigTab);
    spinFor(400);
    shot("config-empty");
    close();
    faxes->empty = false;
    faxes->refused = true;
    page = open();
    shot("received-cannot-load");
    page->tabController()->animateTo(FaxPage::kSentTab);
    spinFor(400);
    shot("sent-cannot-load");
    page->tabController()->animateTo(FaxPage::kConfigTab);
    spinFor(400);
    shot("config-cannot-load");
    close();
    faxes->refused = false;
    // With every flag cleared the page gets the full sample. It stays open beneath the edit, new
    // fax and resend pages until the final close, so page remains usable throughout.
    page = open();
    shot("received");
    page->tabController()->animateTo(FaxPage::kSentTab);
    spinFor(400);
    shot("sent");
    page->sentTab()->searchText()->setText(QStringLiteral("gra"));
    spinFor(900);
    shot("sent-search");
    // Empty terms let every fax through again, so the filter does not carry over into the later
    // steps.
    page->sentTab()->searchText()->setText(QString());
    spinFor(900);
    page->tabController()->animateTo(FaxPage::kConfigTab);
    spinFor(400);
    shot("config");

    // The edit form of the first line.
    page->configTab()->edit(SampleFaxes::lines().first());
    spinFor(600);
    shot("config-edit");
    if (auto* edit = navigator.findChild<EditFaxConfigurationPage*>()) {
        // An empty name and an address that stops after the @ give the form two fields to complain
        // about. The pop below expects the form to be still open after this save.
        edit->nameText()->setText(QString());
        edit->emailText()->setText(QStringLiteral("fax@"));
        edit->save();
        spinFor(300);
        shot("config-edit-invalid");
    }
    navigator.pop();
    spinFor(400);

    // New fax, empty, then with a PDF and a picture, then its checks.
    page->openNewFax();
    spinFor(600);
    shot("new-fax");
    if (auto* form = navigator.findChild<NewFaxPage*>()) {
        form->sendPressed();
        spinFor(300);
        shot("new-fax-invalid");
        // With a recipient given, the second press gets past that check and meets the missing
        // attachment instead.
        form->recipientText()->setText(QStringLiteral("305-555-8812"));
        form->sendPressed();
        spinFor(1500);
        shot("new-fax-no-attachment");
        // Takes away what the second press put on top of the form. The form itself must stay,
        // because the lines below go on filling it in.
        navigator.pop();
        spinFor(500);
        form->nameText()->setText(QStringLiteral("Grace Hopper"));
        form->notesText()->setText(QStringLiteral("Signed contract and the receipt"));
        form->controller().addFile(samplePdf(files.path()));
        form->controller().addFile(samplePicture(files.path()));
        form->controller().addFile(sampleLetter(files.path()));
        spinFor(500);
        // The attachments lie towards the end of the form. The scroll comes after the wait,
        // because the maximum grows once the new rows have been laid out.
        if (auto* scroll = form->findChild<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        spinFor(300);
        shot("new-fax-attached");
        // A file that is no fax document: refused with the reason.
        form->controller().addFile(sampleSound(files.path()));
        spinFor(600);
        shot("new-fax-refused-file");
        // The notice belongs to the navigator and not to the form, so it is dismissed here to keep
        // it out of the resend shot.
        if (SnackBarView* notice = SnackBarView::shownIn(&navigator)) notice->dismiss();
    }
    navigator.pop();
    spinFor(400);

    page->tabController()->animateTo(FaxPage::kSentTab);
    spinFor(300);
    // Index 1 is fax-2 to Grace Hopper, which has a name, a status and notes, so the resend page
    // opens on a well-filled fax.
    page->openResend(SampleFaxes::sent().at(1));
    spinFor(600);
    shot("resend");
    navigator.pop();
    spinFor(400);
    close();
    // Drops the injector, and with it the factories, before the locals they refer to are
    // destroyed.
    Injector::setInstanceForTesting(nullptr);
    return ok ? 0 : 1;
}
