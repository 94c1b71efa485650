#pragma once

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/message/message_channel_icon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// A small dialog of the conversation screen: a title and rows of an icon
// and a label, the current one bold with a check mark. Choosing a row closes
// the dialog, then hands over the row's id.
class ConversationChoiceDialog : public QWidget {
public:
    struct Row {
        QString id;
        QString label;
        DesktopGlyph glyph;
        // A channel's logo in its colour instead of the glyph.
        std::optional<MessageChannelIcon::Kind> channel;
        bool current = false;
    };

    ConversationChoiceDialog(const QString& title, QList<Row> rows, QWidget* parent = nullptr);

    // Opens the dialog over the navigator of `context`.
    static void open(QWidget* context, const QString& title, QList<Row> rows,
                     std::function<void(const QString& id)> chosen);

    const QList<Row>& rows() const { return rows_; }
    // Chooses the row `id` as a click would.
    void choose(const QString& id);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect rowRect(int index) const;

    QString title_;
    QList<Row> rows_;
    int hovered_ = -1;
};
