#pragma once

#include "ui/message/conversation/entity.h"
#include "ui/message/conversation/entity_actions.h"
#include "ui/message/conversation/parsed_text_layout.h"
#include "ui/message/conversation/parsed_text_span.h"
#include "ui/message/conversation/sheet_action.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The text of one message in a conversation bubble, with its web and e-mail
// addresses, phone numbers and street addresses tappable (underlined in the
// primary colour) and its mentions shown as the "@" name alone, in italics.
// A tap on a piece opens its action sheet (EntityActions).
//
// In a bubble: the widget has a height for its width; idealWidth() is the
// width it needs up to a limit (a bubble shrinks to it). A painted list can
// use ParsedTextLayout with the spans of buildSpans() instead.
class SmsParsedTextWidget : public QWidget {
    Q_OBJECT
public:
    using NumberAction = EntityActions::NumberAction;

    // One tappable piece of the latest build: its kind and matched text.
    struct TapRecognizer {
        EntityType type = EntityType::url;
        QString text;
        // The piece in spans().
        int span = -1;
    };

    // `onMessage` may be empty: numbers then offer no "Send message".
    // `selectable` lets the user select and copy the text.
    SmsParsedTextWidget(const QString& text, NumberAction onCall, NumberAction onMessage,
                        const QString& conversationNumber, bool selectable, QWidget* parent = nullptr);
    ~SmsParsedTextWidget() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool isSelectable() const { return selectable_; }
    QString conversationNumber() const { return actions_.conversationNumber(); }

    // The entities of a text, through the process-wide cache.
    static QList<Entity> detectEntities(const QString& text);
    // The styled pieces of `text`; releases the tap recognisers of the
    // previous build and makes one for each tappable piece.
    QList<ParsedTextSpan> buildSpans(const QString& text);
    // The action sheet of a tapped piece (nothing for a blank text).
    void showEntityActions(EntityType type, const QString& text);
    // The rows of that sheet for the trimmed text.
    QList<SheetAction> entityActions(EntityType type, const QString& trimmed);
    // Whether two phone numbers are the same: their digits, the last ten
    // when there are more; an empty one is never the same.
    static bool isSameNumber(const QString& a, const QString& b);
    // Releases the tap recognisers.
    void disposeRecognizers();

    const QList<TapRecognizer>& recognizers() const { return recognizers_; }
    const QList<ParsedTextSpan>& spans() const { return layout_.spans(); }
    // The laid-out text at the widget's width (for hit tests and drawing).
    const ParsedTextLayout& textLayout() const;
    // The recogniser under `pos` (widget coordinates), or -1.
    int recognizerAt(const QPoint& pos) const;
    // A point inside the first rectangle of recogniser `index`.
    QPoint recognizerPoint(int index) const;

    // Selection (selectable only), in the shown text's units.
    QString selectedText() const;
    void selectAll();
    void clearSelection();

    // The width the text needs, at most `maxWidth`.
    int idealWidth(int maxWidth) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the row actions open and copy.
    void openLink(const QString& text);
    void copyText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    ParsedTextLayout& layoutAt(int width) const;
    void updateCursor(const QPoint& pos);

    QString text_;
    // What a tapped piece offers (EntityActions).
    EntityActions actions_;
    bool selectable_;
    QList<TapRecognizer> recognizers_;
    mutable ParsedTextLayout layout_;
    // Pressing: where, on which recogniser, and the selection's anchor.
    QPoint pressPos_;
    int pressRecognizer_ = -1;
    bool selecting_ = false;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};
