#include "platform/sip/sip_address.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_message_parser.h"

#include <cstdint>
#include <cstdlib>

// Whatever the bytes, the parser answers a message or an error; a message
// it accepts serialises to a form it accepts again, unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const SipMessageParser::Result first = SipMessageParser::parse(input);
    if (!first.message) {
        if (first.error.isEmpty()) std::abort();
        // A refused request offered to be answered is never an ACK, carries
        // what the answer copies, and nothing of it can break a field we echo.
        if (first.refused) {
            const SipMessage& r = *first.refused;
            if (first.refusedStatus != 400 && first.refusedStatus != 505) std::abort();
            if (r.method() == QLatin1String("ACK") || r.cseqMethod() == QLatin1String("ACK")) std::abort();
            if (r.headerValues(QStringLiteral("Via")).isEmpty() || r.callId().isEmpty()) std::abort();
            for (const char* h : {"From", "To"})
                if (!SipAddress::parse(r.header(QString::fromLatin1(h))).isWellFormed()) std::abort();
            SipMessage answer = SipMessage::response(first.refusedStatus, first.error);
            for (const QString& via : r.headerValues(QStringLiteral("Via"))) answer.addHeader(QStringLiteral("Via"), via);
            for (const char* h : {"From", "To", "Call-ID", "CSeq"})
                answer.addHeader(QString::fromLatin1(h), r.header(QString::fromLatin1(h)));
            if (!answer.wireError().isEmpty()) std::abort();
        } else if (first.refusedStatus != 0) {
            std::abort();
        }
        return 0;
    }
    const SipMessage& m = *first.message;
    for (const char* h : {"From", "To", "Contact", "Route", "Record-Route", "Refer-To"}) {
        for (const QString& v : m.headerValues(QString::fromLatin1(h))) {
            const SipAddress a = SipAddress::parse(v);
            (void)a.param(QStringLiteral("tag"));
        }
    }
    (void)m.topViaBranch();
    (void)m.fromTag();
    (void)m.toTag();
    (void)m.cseq();
    const QByteArray wire = m.serialise();
    // The limits hold for the serialised form too: it always parses again.
    const SipMessageParser::Result second = SipMessageParser::parse(wire);
    if (!second.message) std::abort();
    if (second.message->serialise() != wire) std::abort();
    // Nothing the parser accepts can put a line break into a field we echo.
    if (!m.wireError().isEmpty()) std::abort();
    return 0;
}
