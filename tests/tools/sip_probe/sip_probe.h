#pragma once

#include "platform/sip/sip_user_agent.h"
#include "platform/sip/test_media_session.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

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

    Options m_options;
    TestMediaSessionFactory m_media;
    SipUserAgent m_ua;
    QSocketNotifier m_stdin;
    QByteArray m_pending;
    QHash<SipCall*, int> m_numbers;
    QHash<int, QPointer<SipCall>> m_calls;
    QHash<SipSubscription*, QString> m_slots;
    int m_nextNumber = 1;
};
