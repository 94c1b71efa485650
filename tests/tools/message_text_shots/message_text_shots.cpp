// Screenshots of a message text with its styled pieces and of the template
// picker.
//
//   quorvix_message_text_shots [--theme light|dark] [--lang en|es] --shots DIR
#include "di/injector.h"
#include "domain/repository/message_repository.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/fakes/call_start_fakes.h"
#include "support/save_shot.h"
#include "support/shot_look.h"
#include "support/wait.h"
#include "ui/base/notices/app_toast.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/message/conversation/message_links.h"
#include "ui/message/conversation/sms_parsed_text_widget.h"
#include "ui/message/message_template/message_template_bloc.h"
#include "ui/message/message_template/message_template_page.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Templates answered on the event loop: some fit the limit, one does not.
class SampleTemplates : public MessageRepository {
public:
    void cleanCache() override {}
    // The list is built anew for each request, so there is no state for cleanCache to drop.
    void getMessageTemplates(Answer<QList<MessageTemplateModel>> answer) override
    {
        // The last field of each entry is a fixed flag; nothing is measured here. The long text is
        // 58 characters repeated 6 times, 348 in all, and carries false. Changing a text therefore
        // means checking its flag by hand.
        const QList<MessageTemplateModel> list{
            {QStringLiteral("Appointment reminder"),
             QStringLiteral("Hi! This is a reminder of your appointment tomorrow at 10:00 AM. Reply YES to confirm or "
                            "call us at (305) 555-0100 to reschedule."),
             true},
            {QStringLiteral("Thanks"), QStringLiteral("Thank you for contacting us. We will get back to you shortly."),
             true},
            {QStringLiteral("Holiday hours (too long)"),
             QString(QStringLiteral("Our offices will be closed from December 24 to January 2. ")).repeated(6), false},
            {QStringLiteral("Directions"),
             QStringLiteral("We are at 1200 Brickell Bay Drive Miami, FL 33131. Parking is available in the "
                            "building; ask the front desk for a validation ticket.\nSee www.example.com/visit for "
                            "a map and more details about getting here by public transport, bike or car, and "
                            "where to leave a delivery."),
             true},
        };
        // The answer comes on a later pass of the event loop, after this method has returned, so
        // the local list is captured by copy.
        QTimer::singleShot(0, [answer, list] { answer(Result<QList<MessageTemplateModel>>::success(list)); });
    }
};

// A sample bubble: a rounded card in the received-message colour holding
// the parsed text, as a conversation shows it.
class SampleBubble : public QWidget {
public:
    SampleBubble(const QString& text, QWidget* parent) : QWidget(parent)
    {
        auto* box = new QVBoxLayout(this);
        // These margins add up to 24 across and 16 down, the same amounts SampleConversation adds
        // when it sizes a bubble. Change them together, or the text gets less or more room than it
        // was measured for.
        box->setContentsMargins(12, 8, 12, 8);
        // Both callbacks do nothing, so a piece that reports through them has no effect in this
        // tool.
        text_ = new SmsParsedTextWidget(text, [](const QString&) {}, [](const QString&) {},
                                        QStringLiteral("+1 305 555 0100"), true, this);
        box->addWidget(text_);
    }
    // The pointer is borrowed: the bubble owns the text widget as its parent.
    SmsParsedTextWidget* text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuorvixColorsX::colors(this).surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    SmsParsedTextWidget* text_;
};

// A page with a few bubbles on the chat background.
class SampleConversation : public QWidget {
public:
    explicit SampleConversation(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        // The order matters, because main picks bubbles by index: 0 for the selection, 1 for the
        // phone number and 2 for the link. Put a new text at the end.
        const QStringList texts{
            QStringLiteral("[@Dana Ortiz:user-1182] can you take this one? The customer wrote from "
                           "www.northwind.example.com and asked for a call back."),
            QStringLiteral("Sure. Their number is (305) 555-0142, and the invoice went to "
                           "accounts.payable@example.org yesterday."),
            QString::fromUtf8("They moved to 1200 Brickell Bay Drive Miami, FL 33131 \xE2\x80\x94 details on "
                              "https://status.example.io/incidents/2024-10-01?ref=chat#top"),
            QStringLiteral("Dotted numbers like 786.555.0199 stay plain; +1 786 555 0199 does not."),
        };
        for (const QString& t : texts) {
            auto* bubble = new SampleBubble(t, this);
            // The width is settled first, since the height depends on where the lines wrap. Both
            // measures concern the text without its margins: an inner width of 300 gives a bubble
            // 324 wide and as high as the text at 300, plus 16.
            const int inner = bubble->text()->idealWidth(420);
            bubble->setFixedWidth(inner + 24);
            bubble->setFixedHeight(bubble->text()->heightForWidth(inner) + 16);
            column->addWidget(bubble, 0, Qt::AlignLeft);
            bubbles << bubble;
        }
        column->addStretch(1);
    }
    // The bubbles are children of this page, so these pointers are valid for as long as the page
    // lives.
    QList<SampleBubble*> bubbles;

protected:
    // The temporary painter is destroyed at the end of the statement, which finishes the painting
    // before the method returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QuorvixColorsX::colors(this).chatBackground); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ShotLook look = ShotLook::fromCommandLine(app, QStringLiteral("message-text-shots"));
    // Replaces the launcher with one that reports success and opens nothing, so a run starts no
    // browser or mail program. It is set before any text widget exists.
    MessageLinks::setLauncher([](const QUrl&) { return true; });

    auto templates = std::make_shared<SampleTemplates>();
    Injector::setInstanceForTesting(std::make_unique<Injector>());
    Injector& i = *Injector::instance();
    i.registerSingleton<Logger>([](Injector&) { return std::make_shared<SilentLogger>(); });
    // The lambda refers to the local `templates` by reference, so it must not run after main has
    // returned.
    i.registerFactory<MessageTemplateBloc>([&](Injector&) {
        return std::make_shared<MessageTemplateBloc>(templates, std::make_shared<SilentLogger>());
    });

    const QDir dir(look.shotsDir);
    QDir().mkpath(dir.path());
    const QString suffix = look.suffix();
    bool ok = true;
    AppNavigator navigator;
    navigator.resize(760, 640);
    navigator.show();

    auto* conversation = new SampleConversation();
    navigator.push(conversation);
    // Gives the pushed page time to settle on the event loop before it is saved.
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("text-entities") + suffix));

    // The sheet of the number in the second bubble.
    SmsParsedTextWidget* second = conversation->bubbles[1]->text();
    // The first piece is taken to be the phone number, which stands before the mail address in
    // this text. Swapping the two would bring up the other sheet.
    const QList<SmsParsedTextWidget::TapRecognizer> pieces = second->recognizers();
    if (!pieces.isEmpty()) second->showEntityActions(pieces[0].type, pieces[0].text);
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("phone-sheet") + suffix));
    navigator.pop();
    spinFor(400);

    // The question before the link of the third bubble opens.
    SmsParsedTextWidget* third = conversation->bubbles[2]->text();
    // The text also holds a street address, so the link is found by its type and not by its
    // position. One pop follows, which matches the single url in the text.
    for (const SmsParsedTextWidget::TapRecognizer& r : third->recognizers())
        if (r.type == EntityType::url) third->openLink(r.text);
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("open-link") + suffix));
    navigator.pop();
    spinFor(400);

    // A link with a user name before its host: refused, and said why.
    third->openLink(QStringLiteral("https://bank.example.com@other.example.com/login"));
    // In a URL the part before the @ is the user name, so the host of this link is
    // other.example.com although it reads like bank.example.com.
    spinFor(500);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("link-names-a-user") + suffix));
    // The refusal is a toast and not a page, so it is dismissed; a pop here would take the
    // conversation away. Left up, it could show in the next shot.
    AppToast::dismiss();

    // The sheet of a mail link with its subject and body.
    third->showEntityActions(EntityType::email, QStringLiteral("mailto:x@example.com?subject=hi&body=x"));
    spinFor(700);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("mail-link-sheet") + suffix));
    navigator.pop();
    spinFor(400);

    // A selection in the first bubble.
    conversation->bubbles[0]->text()->selectAll();
    spinFor(100);
    // The bubble alone is saved here, not the navigator, so the picture has the size of the
    // bubble.
    ok &= saveShot(conversation->bubbles[0], dir.filePath(QStringLiteral("text-selected") + suffix));
    // Cleared so that the selection does not show behind the template sheet.
    conversation->bubbles[0]->text()->clearSelection();

    // The template picker as a sheet over the conversation.
    NavigationUtils::push(conversation, new MessageTemplatePage());
    // The templates arrive through the event loop after the page asks for them, so the wait has to
    // cover the answer as well as the opening of the sheet.
    spinFor(900);
    ok &= saveShot(&navigator, dir.filePath(QStringLiteral("templates") + suffix));
    navigator.pop();
    spinFor(400);

    // Lets go of the registered factory while the `templates` it refers to is still alive.
    Injector::setInstanceForTesting(nullptr);
    // The code is 1 if at least one save failed; the shots after a failure are taken all the same.
    return ok ? 0 : 1;
}
