#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message.h"

#include <cstdint>
#include <cstdlib>

// A challenge of any text is read or refused; the Authorization we build
// from an accepted one is a single clean header field.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<SipDigest::Challenge> challenge = SipDigest::parseChallenge(text);
    if (!challenge) return 0;
    if (challenge->nonce.isEmpty()) std::abort();
    const QString value = SipDigest::authorization(*challenge, QStringLiteral("1001"), QStringLiteral("secret"),
                                                   QStringLiteral("REGISTER"), QStringLiteral("sip:pbx.test"), 1,
                                                   QStringLiteral("0a1b2c3d"));
    SipMessage m = SipMessage::request(QStringLiteral("REGISTER"), QStringLiteral("sip:pbx.test"));
    m.addHeader(QStringLiteral("Authorization"), value);
    if (!m.wireError().isEmpty()) std::abort();
    // The values read back from our own header are the challenge's.
    if (SipMessage::parameter(QLatin1Char(';') + value.mid(7).replace(QLatin1Char(','), QLatin1Char(';')),
                              QStringLiteral("nonce")).isNull())
        std::abort();
    return 0;
}
