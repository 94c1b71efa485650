#pragma once

#include "ui/message/conversation/message_item.h"
#include "ui/message/conversation/message_row_painter.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MessageMediaTiles;
class QLabel;

// Over the conversation screen while a message is selected (a press held on
// it, or its context menu): the message as the list draws it and a card of
// actions, "Send" again (for the user's message that could not be sent), "Copy
// Text", "Select Text" (with text) and "Delete Message" (with the right to
// remove messages), the last asking "Delete Confirmation" first. A click
// beside them, or Escape, closes it. The text is copied and selected as the
// row shows it (a mention as its name). The message's attachments are live
// tiles here too.
class MessageSelectionOverlay : public QWidget {
public:
    enum class Action { copyText, selectText, deleteMessage, confirmDelete, retry };

    struct Hooks {
        // Puts text on the clipboard.
        std::function<void(const QString&)> copy;
        // "No text to copy".
        std::function<void()> nothingToCopy;
        std::function<void(const Message&)> remove;
        std::function<void()> closed;
        // Sends a failed message again.
        std::function<void(const Message&)> retry;
    };

    MessageSelectionOverlay(Hooks hooks, bool canRemove, QWidget* parent);
    ~MessageSelectionOverlay() override;

    void setSelected(const MessageItem& item);
    const std::optional<MessageItem>& selected() const { return selected_; }
    bool selectTextMode() const { return selectTextMode_; }
    // The card's actions as shown now.
    QList<Action> actions() const;
    // Where the parts of the selected message lie, as shown here.
    const MessageRowGeometry& rowGeometry() const { return geometry_; }
    void run(Action action);
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The text selectable in select-text mode, as it is shown.
    QString selectableText() const;
    void relayout();
    QRect cardRect() const;
    QRect actionRect(int index) const;

    Hooks hooks_;
    bool canRemove_ = false;
    std::optional<MessageItem> selected_;
    bool deleteConfirm_ = false;
    bool selectTextMode_ = false;
    MessageRowGeometry geometry_;
    int rowTop_ = 0;
    QLabel* selectable_ = nullptr;
    // The selected message's attachments, live as in the list.
    std::unique_ptr<MessageMediaTiles> tiles_;
};
