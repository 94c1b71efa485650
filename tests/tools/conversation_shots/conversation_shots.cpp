// Screenshots of the conversation screen over sample data.
//
//   quorvix_conversation_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "sample_conversation.h"

#include "di/injector.h"
#include "support/fakes/call_list_fakes.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/picture_media_manager.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/media_manager/media_bloc.h"
#include "ui/media_manager/photo_view_bloc.h"
#include "ui/message/conversation/conversation_composer.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/snack_bar_view.h"
#include "ui/message/conversation/conversation_page.h"
#include "ui/message/conversation/message_list_view.h"
#include "ui/message/conversation/message_selection_overlay.h"
#include "ui/message/conversation/sms_parsed_text_widget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// An empty name or last channel leaves that field unset instead of storing an empty string. The
// name is read as UTF-8 because one of them has accents; the ids and channels are plain ASCII. All
// threads share one phone number.
MessageThread thread(const char* id, const char* name, const QStringList& channels, const QStringList& providers,
                     const char* lastChannel)
{
    MessageThread t;
    t.id = QString::fromLatin1(id);
    if (*name) t.externalName = QString::fromUtf8(name);
    t.externalPhoneNumber = QStringLiteral("+13055550177");
    t.channels = channels;
    t.availableProviders = providers;
    if (*lastChannel) t.lastMessageChannel = QString::fromLatin1(lastChannel);
    return t;
}

// A small photo-like picture: sky, a shop front with a door and windows.
QImage storefrontPhoto()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    // The gradient ends at y = 120, the same height as the strip it fills, so it reaches its
    // lighter colour at the lower edge.
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(0x7FB8E6));
    sky.setColorAt(1, QColor(0xD6ECF8));
    p.fillRect(0, 0, 320, 120, sky);
    p.fillRect(0, 200, 320, 40, QColor(0x8C8C8C));
    // Painted from back to front, each shape over the ones before. The wall covers the lower part
    // of the sky from y = 70 and meets the ground at 70 + 130 = 200; the windows and the door go
    // on last, and the door too ends at 200.
    p.fillRect(30, 70, 260, 130, QColor(0xC0563B));
    p.fillRect(30, 60, 260, 24, QColor(0x2F4858));
    p.fillRect(55, 110, 80, 60, QColor(0xF6E7B0));
    p.fillRect(185, 110, 80, 60, QColor(0xF6E7B0));
    p.fillRect(140, 120, 40, 80, QColor(0x3B2A20));
    return image;
}

}  // namespace

// Moves from one thread in many states to one picture per channel, then to a refused message and a
// very long one. A page pointer holds until close() is called, so page is set again whenever the
// thread is opened anew.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("conversation-shots"));

    CallStartJournal journal;
    auto messages = std::make_shared<SampleConversation>();
    auto roles = std::make_shared<FakeAccessManager>();
    roles->removeTexting = true;
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    // Captures by reference, so the locals above must outlive the injector. The blocs share one
    // messages object, which is how the time-outs set near the end reach a page opened after them.
    i.registerFactory<ConversationBloC>([&](Injector&) {
        return std::make_shared<ConversationBloC>(messages, std::make_shared<SilentLogger>(),
                                                  std::make_shared<SampleCalls>(), nullptr,
                                                  std::make_shared<JournalConfigsRepository>(journal),
                                                  std::make_shared<JournalDisaCallManager>(journal), roles, nullptr,
                                                  std::make_shared<JournalPermissions>(journal));
    });

    // The attachments, as the cache has them once fetched.
    QTemporaryDir cacheFolder;
    // Works inside the temporary folder, which is deleted with its QTemporaryDir; the folder is
    // therefore declared in main and stays for the whole run.
    auto media = std::make_shared<PictureMediaManager>(cacheFolder.path(), QSize(800, 600));
    i.registerSingleton<MediaManager>([media](Injector&) { return media; });
    i.registerFactory<MediaBloC>([media](Injector&) { return std::make_shared<MediaBloC>(media); });
    i.registerFactory<PhotoViewBloc>([](Injector&) { return std::make_shared<PhotoViewBloc>(); });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;
    AppNavigator navigator;
    navigator.show();
    // An empty widget at the bottom of the navigator. It is what NavigationUtils starts from when
    // a page is opened as a sheet.
    QWidget* base = new QWidget();
    navigator.push(base);
    const auto open = [&](const MessageThread& t, QSize size, bool embedded = false) {
        // Resized before the page is made, so that it is laid out at its final size from the
        // start.
        navigator.resize(size);
        auto* page = new ConversationPage(ConversationPage::Arguments::ofThread(t, embedded));
        // An embedded page goes straight onto the navigator; another one goes through
        // NavigationUtils, which shows it as the narrow sheet.
        if (embedded) navigator.push(page);
        else NavigationUtils::push(base, page);
        spinFor(500);
        return page;
    };
    const auto close = [&] {
        navigator.pop();
        spinFor(300);
    };
    const MessageThread bruno = thread("cv-1", "Bruno Baker", {"sms", "whatsapp"}, {"bandwidth", "whatsapp"}, "sms");

    // The whole conversation, wide (embedded, as in the detail pane) and as a
    // narrow sheet.
    ConversationPage* page = open(bruno, QSize(900, 1000), true);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("wide") + suffix));
    // Offsets count from the newest message upwards. 400 is far enough from the end for the jump
    // button to appear.
    page->list()->setOffsetFromNewest(400);
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("jump-button") + suffix));
    // The oldest end: the first day chip under the header.
    page->list()->setOffsetFromNewest(page->list()->maximumOffset());
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("oldest") + suffix));
    // A toast still on screen would be carried into the pictures that follow.
    AppToast::dismiss();
    close();
    // Same thread, but not embedded and 420 wide.
    page = open(bruno, QSize(420, 760));
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("narrow") + suffix));
    page->list()->setOffsetFromNewest(page->list()->maximumOffset());
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("narrow-oldest") + suffix));
    AppToast::dismiss();
    // Back to the newest end, so that the steps below start from a known place.
    page->list()->setOffsetFromNewest(0);
    spinFor(300);
    // The attachments: a received picture, a PDF document sent, two
    // pictures in a grid.
    {
        const QList<MessageItem>& shown = page->list()->items();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row).message.id == QLatin1String("s-2")) {
                // Scrolls until the row's bottom edge lies 130 above the bottom of the viewport.
                // With a viewport of 600 and the edge at 200, 600 - 200 - 130 = 270 is added to
                // the offset; the content moves down by that much and the edge lands at 470, which
                // is 600 - 130.
                const QRect r = page->list()->rowRect(row);
                page->list()->setOffsetFromNewest(page->list()->offsetFromNewest() + (page->list()->viewport()->height() - r.bottom() - 130));
            }
        }
        spinFor(400);
        ok &= saveShot(&navigator, dir.filePath(QStringLiteral("attachments") + suffix));
        page->list()->setOffsetFromNewest(0);
        spinFor(200);
    }

    // The composer: text, several lines, attachments.
    page->setComposerText(QStringLiteral("Thanks, see you Friday"));
    spinFor(200);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("composer-text") + suffix));
    page->setComposerText(QStringLiteral("Line one\nLine two\nLine three\nLine four\nLine five\nLine six\nLine seven"));
    // Holds the picked files for the rest of main, since they are attached by path.
    QTemporaryDir files;
    for (const char* name : {"quote.pdf", "storefront-photo.jpg", "price-list.xlsx"}) {
        const QString path = files.filePath(QString::fromLatin1(name));
        if (path.endsWith(QLatin1String(".jpg"))) {
            // Has to be a real picture, because a file with a picture's name is refused when it is
            // not one, as shown further down.
            storefrontPhoto().save(path, "JPG");
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // Not a real PDF or workbook, just 48000 equal bytes: enough to give the attachment a
            // name and a size.
            f.write(QByteArray(48000, 'x'));
        }
        page->controller().attachFile(path);
    }
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("composer-attachments") + suffix));
    // The sending state is set on the composer directly; no message leaves, and the text and
    // attachments stay for the picture.
    page->composer()->setSending(true);
    spinFor(200);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("composer-sending") + suffix));
    page->composer()->setSending(false);
    // A picture that is not one (an empty file), refused when picked.
    page->controller().deleteAttach();
    page->setComposerText(QString());
    const QString emptyPicture = files.filePath(QStringLiteral("IMG_2041.png"));
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement, so it is there with no bytes in it.
    QFile(emptyPicture).open(QIODevice::WriteOnly);
    page->controller().attachFile(emptyPicture);
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("attach-refused") + suffix));
    // The notice may be gone by itself already, hence the check. Left up, it would show in the
    // dialog pictures.
    if (SnackBarView* notice = SnackBarView::shownIn(page->window())) notice->dismiss();
    spinFor(100);

    // The channel dialog and the actions dialog.
    page->openChannelDialog();
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("channel-dialog") + suffix));
    // Closed before the next dialog opens, so that they do not stack.
    navigator.pop();
    page->openMoreDialog();
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("more-dialog") + suffix));
    navigator.pop();
    spinFor(300);

    // The actions of another number found in a message (call, message, copy, share).
    page->entityActions()->showEntityActions(EntityType::phone, QStringLiteral("(212) 555-0142"));
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("number-actions") + suffix));
    navigator.pop();
    spinFor(300);

    // The selection of a message, its delete confirmation, its text selectable.
    const QList<MessageItem> items = page->list()->items();
    // This loop and the one below walk a copy of the items taken before the first selection, so a
    // change in the list cannot upset them. Where several messages match, select() runs for each
    // in turn.
    for (const MessageItem& item : items)
        if (item.message.status == QLatin1String("3")) page->select(item);
    spinFor(300);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("selected") + suffix));
    // Asks for the confirmation and goes no further: it is dismissed after the picture, and the
    // message stays for the next step.
    page->selectionOverlay()->run(MessageSelectionOverlay::Action::deleteMessage);
    spinFor(200);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("delete-confirm") + suffix));
    page->selectionOverlay()->dismiss();
    // The text with a mention, selectable as the row shows it.
    for (const MessageItem& item : items)
        if (item.message.messageText.value_or(QString()).contains(QLatin1String("[@"))) page->select(item);
    page->selectionOverlay()->run(MessageSelectionOverlay::Action::selectText);
    spinFor(200);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("select-text") + suffix));
    page->selectionOverlay()->dismiss();
    // A message that could not be sent: why, on the message; the whole of
    // it and Retry in its menu.
    const auto sentAndFailed = [&](ConversationPage* shown, const QString& text, const QString& name) {
        // send() takes no text of its own, so the composer is filled first. The page comes in as a
        // parameter because this runs again on another one later.
        shown->setComposerText(text);
        shown->send();
        spinFor(300);
        ok &= saveShot(&navigator, dir.filePath(name + suffix));
        // Item 0 is the newest, so this is the message just sent.
        shown->select(shown->list()->items().first());
        spinFor(200);
        ok &= saveShot(&navigator, dir.filePath(name + QStringLiteral("-menu") + suffix));
        shown->selectionOverlay()->dismiss();
    };
    sentAndFailed(page, QStringLiteral("Are you open on Sunday?"), QStringLiteral("send-failed"));
    // The layer while a message is deleted.
    page->controller().fullScreenLoadingStream().add(true);
    // The loading layer was switched on through its stream alone; nothing is deleted.
    spinFor(200);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("deleting") + suffix));
    // Switched off again before the page closes.
    page->controller().fullScreenLoadingStream().add(false);
    close();

    // The header and composer of every channel.
    struct Channel {
        // Ends the name of the picture, as in channel-sms.
        const char* file;
        MessageThread thread;
    };
    // The threads differ in channels, providers and last channel. The live chat has no name, no
    // channels and no last channel, and the final one has a channel with no provider plus a long
    // accented name. The second row is used again for the refused message, so its place matters.
    const Channel channels[] = {
        {"sms", thread("c-sms", "Alice Archer", {"sms"}, {"bandwidth"}, "sms")},
        {"whatsapp", thread("c-wa", "Bruno Baker", {"sms", "whatsapp"}, {"bandwidth", "whatsapp"}, "whatsapp")},
        {"facebook", thread("c-fb", "Dmitri Ivanov", {"facebook"}, {"facebook_messenger"}, "facebook_messenger")},
        {"instagram", thread("c-ig", "carla.designs", {"instagram"}, {"instagram"}, "instagram")},
        {"google", thread("c-gr", "Emma Lopez", {"google_review"}, {"google"}, "google_review")},
        {"livechat", thread("c-lc", "", {}, {"livechat"}, "")},
        {"unknown", thread("c-x", "Núñez & Sons #2 Supply International", {"telegram"}, {}, "telegram")},
    };
    for (const Channel& c : channels) {
        // The returned page is not needed: the picture is of the header and composer as they first
        // appear.
        open(c.thread, QSize(560, 420));
        ok &= saveShot(&navigator, dir.filePath(QStringLiteral("channel-%1").arg(QString::fromLatin1(c.file)) + suffix));
        close();
    }

    // A WhatsApp message the provider refuses (its time-out was reached):
    // why, on the message, and whole in its menu.
    messages->timeouts = {QJsonObject{{QStringLiteral("provider"), QStringLiteral("whatsapp")},
                                      {QStringLiteral("isTimeOutReached"), true},
                                      {QStringLiteral("isOPTStoped"), false}}};
    // The page is opened while the arguments are evaluated, after the time-outs are in place. This
    // adds two pictures, one of the message and one of its menu.
    sentAndFailed(open(channels[1].thread, QSize(900, 760), true), QStringLiteral("Your order shipped this morning"),
                  QStringLiteral("refused-whatsapp"));
    close();
    // Cleared, so that the next conversation is not refused as well.
    messages->timeouts = {};

    // A message of 400 pictures and the answer quoting them: the newest end,
    // the middle of the listing and its first pictures.
    {
        // Shares its name and phone number with the first thread; the id sets it apart.
        const MessageThread many = thread("cv-many", "Bruno Baker", {"sms"}, {"bandwidth"}, "sms");
        ConversationPage* manyPage = open(many, QSize(900, 1000), true);
        ok &= saveShot(&navigator, dir.filePath(QStringLiteral("many-pictures-newest") + suffix));
        MessageListView* list = manyPage->list();
        // Item 0 is the short answer and item 1 the message with the pictures. Going past the
        // whole of the first and half of the second lands in the middle of the pictures: heights
        // of 100 and 8000 would give 4100.
        list->setOffsetFromNewest(list->geometryOf(0).height + list->geometryOf(1).height / 2);
        spinFor(400);
        ok &= saveShot(&navigator, dir.filePath(QStringLiteral("many-pictures-middle") + suffix));
        list->setOffsetFromNewest(list->maximumOffset());
        spinFor(400);
        ok &= saveShot(&navigator, dir.filePath(QStringLiteral("many-pictures-oldest") + suffix));
        AppToast::dismiss();
        close();
    }

    Injector::setInstanceForTesting(nullptr);
    // One picture that could not be saved is enough for a failing exit code, though all the steps
    // have run.
    return ok ? 0 : 1;
}
