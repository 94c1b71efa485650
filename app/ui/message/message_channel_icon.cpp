#include "ui/message/message_channel_icon.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QHash>

namespace {

struct Entry {
    const char* name;
    MessageChannelIcon::Kind kind;
};

const Entry kNames[] = {
    {"facebook", MessageChannelIcon::Kind::facebook},
    // The provider's name, for a thread whose channel is not given.
    {"facebook_messenger", MessageChannelIcon::Kind::facebook},
    {"google_review", MessageChannelIcon::Kind::google},
    {"instagram", MessageChannelIcon::Kind::instagram},
    {"whatsapp", MessageChannelIcon::Kind::whatsapp},
    {"livechat", MessageChannelIcon::Kind::livechat},
};

const DesktopGlyph& glyphOf(MessageChannelIcon::Kind kind)
{
    static QHash<int, DesktopGlyph> glyphs;
    const int key = static_cast<int>(kind);
    auto it = glyphs.find(key);
    if (it == glyphs.end())
        it = glyphs.insert(key, DesktopGlyph::fromSvgFile(QStringLiteral(":/") + MessageChannelIcon::assetFor(kind).mid(4)));
    return it.value();
}

}  // namespace

MessageChannelIcon::Kind MessageChannelIcon::kindFor(const QString& channel)
{
    for (const Entry& e : kNames)
        if (channel == QLatin1String(e.name)) return e.kind;
    return Kind::sms;
}

QString MessageChannelIcon::assetFor(Kind kind)
{
    switch (kind) {
    case Kind::facebook: return QStringLiteral("res/assets/images/channel_facebook.svg");
    case Kind::google: return QStringLiteral("res/assets/images/channel_google.svg");
    case Kind::instagram: return QStringLiteral("res/assets/images/channel_instagram.svg");
    case Kind::whatsapp: return QStringLiteral("res/assets/images/channel_whatsapp.svg");
    case Kind::livechat: return QStringLiteral("res/assets/images/channel_livechat.svg");
    case Kind::sms: break;
    }
    return QStringLiteral("res/assets/images/channel_sms.svg");
}

QColor MessageChannelIcon::colorFor(Kind kind, const QWidget* context)
{
    switch (kind) {
    case Kind::facebook: return QColor(0x1877F2);
    case Kind::google: return QColor(0xEA4335);
    case Kind::instagram: return QColor(0xA23DC8);
    case Kind::whatsapp: return QColor(0x25B35A);
    case Kind::livechat: return QuorvixColorsX::colors(context).textHeading;
    case Kind::sms: break;
    }
    return QuorvixColorsX::colors(context).primary;
}

void MessageChannelIcon::paint(QPainter& painter, const QRectF& box, Kind kind, const QWidget* context)
{
    glyphOf(kind).paint(painter, box, colorFor(kind, context));
}
