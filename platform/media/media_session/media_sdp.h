#pragma once

#include "platform/sip/media_session.h"

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>

// The SDP text the media session reads and writes itself, the codecs it
// speaks and the RFC 4733 events: plain text work, no GStreamer.
namespace MediaSdp {

// What we offer, in this order, and accept in answers (webrtcbin's codec
// preferences).
extern const char* const kCodecPreferences;

struct Rtpmap {
    QString name;
    int clockRate = 0;
};

// Payload type → codec of the first audio section.
QList<QPair<int, Rtpmap>> audioFormats(const QString& sdp);

// The direction attribute of the description ("sendrecv" when none).
QString directionAttribute(const QString& sdp);

// webrtcbin 1.22 refuses any change of a transceiver's direction once
// negotiated ("not implemented"), so hold and resume could never be
// renegotiated through it. webrtcbin is therefore always shown sendrecv; the
// direction the peer sees is written into the SDP here and enforced by the
// session itself (sending valve, watchdog).
QString withDirection(const QString& sdp, const QString& direction);

// Adds telephone-event (payload type pt) to the first audio section when it
// is not listed there yet.
QString withTelephoneEvent(const QString& sdp, int pt, int clockRate);

// The value of the first "a=name:" attribute, empty when none.
QString sdpAttribute(const QString& sdp, const QString& name);

// The same description again with its origin version raised by one and the
// given DTLS role.
QString nextVersion(const QString& sdp, const QString& setup);

QString directionName(bool send, bool recv);
bool dirSends(const QString& d);
bool dirReceives(const QString& d);
QString toName(MediaSession::Direction direction);

// RFC 4733 event numbers 0..15 and their tones: a null character or -1 for
// what is not one.
QChar dtmfChar(int event);
int dtmfEvent(QChar tone);

}  // namespace MediaSdp
