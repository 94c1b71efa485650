#pragma once

#include "ui/base/list_view/row_menu.h"
#include "ui/call_history/call_row_actions.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>

class TXText;

// Pieces the recents and voicemail views share.
namespace CallHistoryViewParts {

// The menu entries, with their glyphs and labels, ids from CallRowMenuEntry.
QList<RowMenu::Entry> menuEntries(const QList<CallRowMenuEntry>& entries);

// A future that finishes when `start`'s completion runs (refresh buttons).
QFuture<void> futureOf(const std::function<void(std::function<void()>)>& start);

// The second line of a row: the number in display form, " · ", the duration.
QString secondLine(const QString& number, double seconds);

// The empty state of a list: a picture, a title and an optional line.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    using Picture = std::function<void(QPainter&, const QRectF&, const QWidget*)>;
    EmptyState(Picture picture, QSize pictureSize, std::function<QString()> title, std::function<QString()> info,
               QWidget* parent = nullptr);
    QString titleText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    std::function<QString()> title_;
    std::function<QString()> info_;
    TXText* titleText_;
    TXText* infoText_ = nullptr;
};

}  // namespace CallHistoryViewParts
