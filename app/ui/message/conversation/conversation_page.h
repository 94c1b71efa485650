#pragma once

#include "domain/models/message_thread.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "ui/message/conversation/conversation_channels.h"
#include "utils/rx/subscription.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CallStartPagesImpl;
class EntityActions;
class ConversationComposer;
class HeaderAvatar;
class FileCarousel;
class MessageListView;
class MessageSelectionOverlay;
class QLabel;
class TXText;

// The chat screen of one external number: the header (photo or initials,
// name, number, call, more actions, close), the messages newest at the
// bottom with older pages loaded at the top and a jump back to the newest,
// the composer (channel, text, attachments, send) and the long-press
// selection (copy, select, delete). Its controller is ConversationBloC.
//
// Opened embedded in the conversations page's detail pane, as a sheet from
// the conversation list, the call and contact screens, and as a full page
// from a desktop message notification (`openedGlobally`).
class ConversationPage : public QWidget, public StateWithBloC<ConversationBloC> {
public:
    struct Arguments {
        // Started from a number: messages load once the domain's default
        // message number is known; WhatsApp is not offered.
        bool startNew = false;
        QString name;
        // The business contact's id, recorded with each message and call.
        std::optional<QString> id;
        QString phoneNumber;
        // Empty: created on the first load.
        QString conversationUuid;
        // Closes through the global navigator, without a result.
        bool openedGlobally = false;
        std::optional<MessageThread> thread;
        // In the conversations page's detail pane: no close control.
        bool embedded = false;

        // The ways the screen is opened, each with what it is given.
        // A row of the conversation list: its thread, id and external number.
        static Arguments ofThread(const MessageThread& thread, bool embedded);
        // A recipient picked for a new message: found or created on its
        // first load.
        static Arguments ofRecipient(const QString& number, const std::optional<QString>& name,
                                     const std::optional<QString>& contactId);
        // Started from a number (call history, contacts, a number in a message).
        static Arguments startingWith(const QString& number, const std::optional<QString>& name,
                                      const std::optional<QString>& contactId);
        // A desktop message notification: closes through the global navigator.
        static Arguments ofNotification(const std::optional<QString>& name, const QString& number,
                                        const QString& conversationUuid, const std::optional<MessageThread>& thread);
    };

    explicit ConversationPage(Arguments arguments, QWidget* parent = nullptr);
    ~ConversationPage() override;

    const Arguments& arguments() const { return args_; }
    ConversationBloC& controller() const { return *bloc; }

    // --- What the screen shows (also read by tests)

    bool sendEnabled() const { return sendEnabled_; }
    bool showJumpButton() const { return showJumpButton_; }
    const QString& channelKey() const { return channelKey_; }
    QList<ConversationChannels::Option> channelOptions() const;
    QString composerText() const;
    void setComposerText(const QString& text);
    MessageListView* list() const { return list_; }
    // What the styled pieces of the texts (addresses, numbers) offer.
    EntityActions* entityActions() const { return entityActions_.get(); }
    ConversationComposer* composer() const { return composer_; }
    // The strip of the pending attachments (hidden while there is none).
    FileCarousel* attachmentStrip() const { return attachments_; }
    QWidget* closeButton() const { return close_; }
    QWidget* jumpButton() const { return jump_; }
    MessageSelectionOverlay* selectionOverlay() const { return overlay_; }
    QString headerTitle() const;

    // --- What the user does

    void send();
    void chooseChannel(const QString& key);
    void openChannelDialog();
    void openMoreDialog();
    void attach();
    // The list was scrolled to `offset` from the newest end.
    void scrolled(int offset);
    void jumpToNewest();
    void select(const MessageItem& item);
    void openLink(const QString& address);
    // "Send message" on a number in a message: a new conversation with it,
    // as a sheet.
    void messageNumber(const QString& number);
    // The close step: through the global navigator without a result when
    // opened globally, else the sheet closes with whether it changed.
    void closeScreen();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader();
    // The name line of the header and the title of the actions dialog.
    QString nameLine() const;
    void showHeader();
    void showChannel();
    void updateSendEnabled();
    void placeOverlays();
    void callNumber();
    void openContactForm();
    void openTemplates();
    void showFullScreenLoading(bool loading);

    Arguments args_;
    std::unique_ptr<CallStartPagesImpl> pages_;
    QWidget* header_ = nullptr;
    HeaderAvatar* avatar_ = nullptr;
    TXText* title_ = nullptr;
    TXText* number_ = nullptr;
    QWidget* call_ = nullptr;
    std::unique_ptr<EntityActions> entityActions_;
    QWidget* more_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* progress_ = nullptr;
    MessageListView* list_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* notices_ = nullptr;
    QWidget* jump_ = nullptr;
    ConversationComposer* composer_ = nullptr;
    FileCarousel* attachments_ = nullptr;
    QWidget* loadingLayer_ = nullptr;
    MessageSelectionOverlay* overlay_ = nullptr;

    QString channelKey_;
    bool sendEnabled_ = false;
    bool showJumpButton_ = false;
    bool deleting_ = false;
    bool closing_ = false;
    QString contactName_;
    QList<FileSelectedModel> attached_;

    Subscription copiedSub_, attachmentsSub_, errorsSub_, itemsSub_, paginationSub_, fullScreenSub_, loadingSub_,
        contactNameSub_, endSub_;
};
