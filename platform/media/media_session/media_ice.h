#pragma once

#include "platform/media/sip_sdp_rewriter.h"

#include <QList>
#include <QTimer>

#include <functional>

typedef struct _GstElement GstElement;

struct MediaSessionSupport;
class MediaPathWatch;

// ICE and the relay: webrtcbin's agent made relay-only with the TURN
// servers of the settings (and the loopback address for tests), the
// candidates it gathers, the wait for them before a description is handed
// out, its connection state (to the path watch), and the release of the
// relay allocations when a session's pipeline goes.
class MediaIce {
public:
    MediaIce(MediaSessionSupport& support, MediaPathWatch& watch);

    // Sets up the agent of a new webrtcbin and follows its candidates,
    // gathering and connection state.
    void attach(GstElement* webrtc);

    // Called when the wait for candidates is over: all gathered, or the
    // timeout with what was gathered.
    void setGatheredHandler(std::function<void()> handler) { gathered_ = std::move(handler); }

    // Whether gathering is complete with at least one candidate (webrtcbin
    // may call gathering complete before the first relay candidate is
    // known).
    bool gatheredAll() const;
    // Waits for candidates until the settings' timeout.
    void waitForCandidates();
    void stopWaiting();
    const QList<SipSdpRewriter::Candidate>& candidates() const { return candidates_; }

    // Reports of the agent (on the Qt thread).
    void onCandidate(int mline, const QString& candidate);
    void onGatheringStateChanged(bool complete);
    void onConnectionState(int state);

    // The session is disposed of: no more waiting.
    void stop();

    // Frees a stopped pipeline once its agent released its relay
    // allocations, or after a bound.
    static void releaseRelaysThenFree(GstElement* pipeline, GstElement* webrtc);
    // Disposed sessions whose pipeline waits for its relays to be released.
    static int pipelinesBeingReleased();

private:
    MediaSessionSupport& support_;
    MediaPathWatch& watch_;
    std::function<void()> gathered_;
    QTimer gatherTimer_;
    QList<SipSdpRewriter::Candidate> candidates_;
    bool gatheringComplete_ = false;
};
