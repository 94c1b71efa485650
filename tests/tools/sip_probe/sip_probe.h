#pragma once

#include "platform/core/media_config.h"
#include "platform/sip/media_session.h"
#include "platform/sip/sip_user_agent.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <memory>

class SipCall;
class SipSubscription;

// The command loop of sip-probe: one command per input line, one output
// line per event, each with a UTC timestamp.
class SipProbe : public QObject {
    Q_OBJECT
public:
    struct Options {
        SipUserAgentSettings settings;
        QString domain;
        bool dnd = false;
        bool trace = false;
        // Sdp: SDP only, no audio (no GStreamer needed). Tone: the real media
        // engine in test mode, built with `media`.
        enum class Media { Sdp, Tone };
        Media mediaMode = Media::Sdp;
        MediaConfig media;
        // Answers every incoming call this long after it arrived (it rings
        // meanwhile); negative: incoming calls wait for "answer".
        int autoAnswerMs = -1;
        // Reads no commands: runs until "quit" is executed (on SIGINT or
        // SIGTERM, see main.cpp).
        bool serve = false;
    };

    explicit SipProbe(const Options& options, QObject* parent = nullptr);
    void start();
    // Runs one command line; answers false for an unknown or malformed one.
    bool execute(const QString& line);

private:
    void print(const QString& line);
    void onInput();
    SipCall* callFor(const QStringList& args, int index);
    int numberOf(SipCall* call);
    static QString dndLine(bool dnd);
    static std::unique_ptr<MediaSessionFactory> makeMedia(const Options& options);
    // Reports the ICE states and received DTMF of a call's media engine.
    void watchMedia(SipCall* call, int number);
    bool printLevels(SipCall* call);
    bool printPair(SipCall* call);

    Options m_options;
    std::unique_ptr<MediaSessionFactory> m_media;
    SipUserAgent m_ua;
    QSocketNotifier m_stdin;
    QByteArray m_pending;
    QHash<SipCall*, int> m_numbers;
    QHash<int, QPointer<SipCall>> m_calls;
    QHash<SipSubscription*, QString> m_slots;
    QSet<int> m_watched;
    int m_nextNumber = 1;
};
