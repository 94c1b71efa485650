#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The channel badge of a conversation row: one stroke drawing per channel
// (res/assets/images/channel_*.svg), painted in the channel's colour.
class MessageChannelIcon {
public:
    enum class Kind { sms, facebook, google, instagram, whatsapp, livechat };

    // The kind for a channel or provider name: "facebook" and
    // "facebook_messenger", "google_review", "instagram", "whatsapp",
    // "livechat"; "sms" and any other name is sms.
    static Kind kindFor(const QString& channel);
    // The asset drawn, e.g. "res/assets/images/channel_sms.svg".
    static QString assetFor(Kind kind);
    // The brand colours (blue, red, purple, green), the heading-text colour
    // for live chat and the primary colour for sms, in the theme of `context`.
    static QColor colorFor(Kind kind, const QWidget* context);

    static void paint(QPainter& painter, const QRectF& box, Kind kind, const QWidget* context);
};
