#pragma once

#include "ui/contacts/history_ui_model.h"

#include <QWidget>

#include <functional>

class QToolButton;

// One row of a number's history: the basic line (icon, title, subtitle,
// date and the not-delivered label) and, when expanded, a card that adds a
// recording's play and save buttons for a call, or the media, text and
// sender of a message. A click on the row runs `onTap` with its index.
class HistoryRowWidget : public QWidget {
    Q_OBJECT
public:
    // `who`: the number's contact or the number, as the page names it; the
    // player sheet of a recording names it.
    HistoryRowWidget(const HistoryUIModel& row, std::function<void(int)> onTap, QWidget* parent = nullptr,
                     const QString& who = QString());

    const HistoryRowText& line() const { return line_; }
    bool expanded() const { return row_.expanded; }
    // The recording's buttons (expanded call with a recording), else null.
    QToolButton* playButton() const { return play_; }
    QToolButton* saveButton() const { return save_; }
    // Whether the expanded card shows more than the basic line.
    bool hasExtra() const { return hasExtra_; }

    // The recording's id: the entry's uuid, or the current local date and
    // time as text for an entry without one.
    static QString recordingId(const HistoryModel& entry);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* basicLine();
    QWidget* extraPart();

    HistoryUIModel row_;
    HistoryRowText line_;
    std::function<void(int)> onTap_;
    QString who_;
    QToolButton* play_ = nullptr;
    QToolButton* save_ = nullptr;
    bool hasExtra_ = false;
};
