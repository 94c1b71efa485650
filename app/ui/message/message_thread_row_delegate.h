#pragma once

#include "ui/base/list_view/painted_row_delegate.h"
#include "ui/message/message_channel_icon.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What a conversation row shows, made from its thread (MessageThreadRows).
// Every text is plain: it is painted as it stands, never read as markup.
struct MessageThreadRow {
    std::optional<QString> id;  // the selected row's background compares it
    QString name;               // name, or the number in its display form
    QString lastMessage;        // one line; the camera sign without a text
    bool withoutText = false;   // the camera sign is painted as a glyph
    QString businessNumber;     // the number the conversation uses, or empty
    QString time;               // empty without a last message date
    bool unread = false;        // bold name, time in the badge colour
    // The unread pill: none, empty (marked unread), or the count ("99+").
    std::optional<QString> unreadBadge;
    bool pinned = false;
    MessageChannelIcon::Kind channel = MessageChannelIcon::Kind::sms;
    QString photo;     // the profile photo's address, or empty
    QString initials;  // without a photo; empty for the person icon

    bool operator==(const MessageThreadRow&) const = default;
};

// Paints the rows of the conversation list: the avatar with the pin and the
// channel badge, the name (search terms marked) and the time, the last
// message with the business number and the unread pill, and the menu button
// while the pointer is over the row. Texts are cut with an ellipsis only
// where the row is too narrow for them.
class MessageThreadRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kSidePadding = 14;
    static constexpr int kAvatarSize = 38;
    static constexpr int kAvatarGap = 11;
    static constexpr int kMenuButtonSize = 28;
    // The id of the menu button (RowListView::buttonClicked).
    static constexpr int kMenuButton = 1;

    using RowOf = std::function<MessageThreadRow(int row)>;
    // The loaded picture of a profile photo's address; a null image while it
    // is not (yet) loaded or cannot be, and the person icon shows.
    using PhotoOf = std::function<QImage(const QString& address)>;

    // Where each part of a row goes and the texts as shown there.
    struct Layout {
        QRectF avatar;
        QRectF name;
        QRectF time;
        QRectF lastMessage;
        QRectF businessNumber;
        QRectF badge;  // empty without a pill
        QRect menuButton;
        QString shownName;
        QString shownTime;
        QString shownLastMessage;
        QString shownBusinessNumber;
    };

    explicit MessageThreadRowDelegate(RowOf rowOf, QObject* parent = nullptr);

    // The search terms marked in the names.
    void setSearch(const QString& terms) { search_ = terms; }
    const QString& search() const { return search_; }
    // The row of the thread with this id gets the selected background (the
    // wide layout); none clears it. A row without an id is never selected.
    void setSelectedId(const std::optional<QString>& id) { selectedId_ = id; }
    const std::optional<QString>& selectedId() const { return selectedId_; }
    void setPhotoOf(PhotoOf photoOf) { photoOf_ = std::move(photoOf); }

    int rowHeight() const override { return kRowHeight; }
    int dividerInset() const override { return kSidePadding + kAvatarSize + kAvatarGap; }
    // The menu button, only while the pointer is over the row (or presses it).
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

    static Layout layout(const MessageThreadRow& row, const QRect& rect);
    // Where the menu button sits in a row's rectangle.
    static QRect menuButtonRect(const QRect& rect);
    bool isSelected(const MessageThreadRow& row) const;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    void paintAvatar(QPainter& painter, const QRectF& box, const MessageThreadRow& row, const QWidget* view) const;

    RowOf rowOf_;
    PhotoOf photoOf_;
    QString search_;
    std::optional<QString> selectedId_;
};
