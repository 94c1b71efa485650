#pragma once

#include "ui/message/conversation/conversation_channels.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class CircularProgress;
class QToolButton;

// The composer's text field: grows with its text up to 200 px, Enter makes a
// new line; the hint is drawn in italics while it is empty.
class ComposerTextField : public QPlainTextEdit {
public:
    static constexpr int kMaxHeight = 200;
    static constexpr int kMinHeight = 40;

    explicit ComposerTextField(QWidget* parent = nullptr);
    void setHint(const QString& hint);
    int wantedHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight();
    QString hint_;
};

// The channel of the next message: its icon, with a chevron when there is a
// choice (a click then asks for it).
class ChannelSelectorButton : public QWidget {
public:
    explicit ChannelSelectorButton(std::function<void()> choose, QWidget* parent = nullptr);
    void setShown(const ConversationChannels::Option& option, bool choice);
    bool offersChoice() const { return choice_; }
    const ConversationChannels::Option& shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> choose_;
    ConversationChannels::Option shown_;
    bool choice_ = false;
};

// The bar under the messages: the channel selector, the growing text field
// with the attach control inside its right end, and the send control (a
// spinner while the send's local part runs).
class ConversationComposer : public QWidget {
public:
    struct Actions {
        std::function<void()> chooseChannel;
        std::function<void()> attach;
        std::function<void()> send;
        std::function<void()> textChanged;
    };
    explicit ConversationComposer(Actions actions, QWidget* parent = nullptr);

    ComposerTextField* field() const { return field_; }
    ChannelSelectorButton* channel() const { return channel_; }
    QToolButton* attachButton() const { return attach_; }
    QWidget* sendButton() const { return send_; }
    void setSendEnabled(bool enabled);
    bool sendEnabled() const { return sendEnabled_; }
    void setSending(bool sending);
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAttach();

    Actions actions_;
    ChannelSelectorButton* channel_ = nullptr;
    ComposerTextField* field_ = nullptr;
    QToolButton* attach_ = nullptr;
    QWidget* send_ = nullptr;
    CircularProgress* spinner_ = nullptr;
    bool sendEnabled_ = false;
};
