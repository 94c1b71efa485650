#include "platform/sip/sip_address.h"

#include "platform/sip/sip_message.h"

SipAddress SipAddress::parse(const QString& input)
{
    SipAddress a;
    const QString text = input.trimmed();
    int i = 0;
    QString display;
    if (text.startsWith(QLatin1Char('"'))) {
        i = 1;
        while (i < text.size() && text.at(i) != QLatin1Char('"')) {
            if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) ++i;
            display += text.at(i);
            ++i;
        }
        if (i >= text.size()) return a; // unterminated quote
        ++i;
    }
    const int lt = text.indexOf(QLatin1Char('<'), i);
    if (lt >= 0) {
        const int gt = text.indexOf(QLatin1Char('>'), lt);
        if (gt < 0) return a;
        if (display.isEmpty()) display = text.mid(i, lt - i).trimmed();
        a.m_uriText = text.mid(lt + 1, gt - lt - 1).trimmed();
        a.m_params = text.mid(gt + 1);
    } else {
        // addr-spec: parameters after the URI belong to the header.
        const QString spec = text.mid(i).trimmed();
        const int semi = spec.indexOf(QLatin1Char(';'));
        a.m_uriText = semi >= 0 ? spec.left(semi) : spec;
        a.m_params = semi >= 0 ? spec.mid(semi) : QString();
    }
    a.m_displayName = display;
    a.m_uri = SipUri::parse(a.m_uriText);
    return a;
}

QString SipAddress::param(const QString& name) const
{
    return SipMessage::parameter(m_params, name);
}
