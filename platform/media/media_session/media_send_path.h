#pragma once

#include <QChar>
#include <QList>
#include <QString>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

struct MediaSessionSupport;
class MediaDevices;

// The sending path of the negotiated codec: capture (through the devices),
// echo cancelling, the level of what the microphone picks up, the volume
// that silences it, the encoder and payloader, RFC 4733 DTMF mixed in, and
// the valve that keeps it from webrtcbin while this side does not send.
class MediaSendPath {
public:
    MediaSendPath(MediaSessionSupport& support, MediaDevices& devices);

    // Builds the path for the codec the answer chose (once, and again when
    // the codec changes), opens or closes the valve as this side sends or
    // not, and applies mute and hold.
    void use(const QString& codec, int pt, int clockRate, int dtmfPt);

    // Whether this side sends (the last exchange's direction); the valve
    // follows at the next use() and when webrtcbin's pad is linked.
    void setSending(bool sending) { sending_ = sending; }

    // The user's mute and our own hold (our last completed offer was
    // sendonly or inactive) both silence the microphone; each is kept
    // apart, so resuming leaves the user's mute as it was. Held takes
    // effect at the next use().
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }

    // The codec in use for sending, empty before negotiation.
    QString codec() const { return codec_; }

    // Whether a capture element is in place, and putting `source` (a
    // reference it takes) in its place.
    bool hasSource() const { return source_ != nullptr; }
    void replaceSource(GstElement* source);

    // Queues an RFC 4733 tone; tones are sent one after the other.
    void sendDtmf(QChar tone, int durationMs);

    // The session is disposed of: no tone is sent any more, and the
    // pipeline (about to be freed) holds the path's elements.
    void stopDtmf();
    void forget();

private:
    bool build(const QString& codec, int pt, int clockRate, int dtmfPt, QString* error);
    void teardown();
    void applySilence();
    void link(int attempt);
    void runNextDtmf();

    MediaSessionSupport& support_;
    MediaDevices& devices_;
    QList<GstElement*> elements_;
    GstElement* volume_ = nullptr;
    GstElement* valve_ = nullptr;
    GstElement* dtmfSrc_ = nullptr;
    // The capture element (device or silence) and the element it feeds.
    GstElement* source_ = nullptr;
    GstElement* convert_ = nullptr;
    GstPad* webrtcSinkPad_ = nullptr;
    QString codec_;
    int pt_ = -1;
    bool sending_ = false;
    bool muted_ = false;
    bool held_ = false;

    struct DtmfTone {
        int event;
        int durationMs;
    };
    QList<DtmfTone> dtmfQueue_;
    bool dtmfBusy_ = false;
};
