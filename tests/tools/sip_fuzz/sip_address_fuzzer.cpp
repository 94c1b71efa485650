#include "platform/sip/sip_address.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_uri.h"

#include <cstdint>
#include <cstdlib>

namespace {

// What we put on the wire from outside text never carries a control
// character, and a valid URI or address reads back as itself.
void checkUri(const SipUri& uri)
{
    if (!uri.isValid()) return;
    const QString text = uri.toString();
    if (SipUri::hasControl(text) || text.contains(QLatin1Char(' '))) std::abort();
    const SipUri again = SipUri::parse(text);
    if (!again.isValid() || again.toString() != text) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    checkUri(SipUri::parse(text));
    // A dialled target with our domain, as the user agent builds it.
    checkUri(SipUri::fromUser(text, QStringLiteral("pbx.test")));
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) checkUri(SipUri::fromUser(text.left(at), text.mid(at + 1)));

    const SipAddress a = SipAddress::parse(text);
    (void)a.param(QStringLiteral("tag"));
    (void)SipMessage::parameter(text, QStringLiteral("tag"));
    if (a.isWellFormed()) {
        // Without its tag the address reads back with no tag and the same parts.
        const SipAddress bare = SipAddress::parse(a.withoutParam(QStringLiteral("tag")));
        if (!bare.isWellFormed() || !bare.param(QStringLiteral("tag")).isNull() || bare.uriText() != a.uriText()) std::abort();
    }
    if (a.isValid()) {
        checkUri(a.uri());
        // Our own name-addr of the same name and URI reads back as built.
        const QString ours = SipAddress::nameAddr(a.displayName(), a.uri(), QStringLiteral(";tag=x"));
        const SipAddress back = SipAddress::parse(ours);
        if (!back.isValid() || back.param(QStringLiteral("tag")) != QLatin1String("x") ||
            back.uri().toString() != a.uri().toString())
            std::abort();
        SipMessage m = SipMessage::request(QStringLiteral("MESSAGE"), a.uri().toString());
        m.addHeader(QStringLiteral("From"), ours);
        if (!m.wireError().isEmpty() || m.fromTag() != QLatin1String("x")) std::abort();
    }
    return 0;
}
