#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The strip over the conversation list while the texting campaign is not
// approved: "Message Campaign is in the state:" and the status the service
// gave (plain text, cut with an ellipsis), white on the error colour. Hidden
// without a status.
class MessageCampaignStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit MessageCampaignStrip(QWidget* parent = nullptr);

    void setStatus(const std::optional<QString>& status);
    // The text shown, whole; empty while hidden.
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> status_;
};
