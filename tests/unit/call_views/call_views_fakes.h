/*
 * Replaces the desktop call manager in view tests with one that runs without a SIP stack. Tests
 * push call models and connection states through publish and setStatus, which write the plain
 * members before they feed the two subjects, so one-shot queries and streams agree. Controls
 * append a word to `actions` and run their completion before returning, which lets a test compare
 * the ordered history right after a click or call.
 */
#pragma once

#include "sip/sip_call_manager_desktop_noop.h"
#include "support/fakes/call_manager_fakes.h"

#include <QStringList>

#include <memory>

// A call manager the test drives: it publishes the call models and
// connection states the test gives, answers from its members and records
// every control the views use.
class ScriptedCallManager : public SipCallManagerDesktopNoop {
public:
    // Holds entries such as "tone:#" or "transfer:1002" in call order; queries and stream getters
    // leave no entry.
    QStringList actions;
    bool registered = false;
    // A test may set this member alone: the next query then answers differently while nothing goes
    // out on the stream.
    SipConnectingStatus status = SipConnectingStatus::NONE;
    SipCallModelRef current;
    // There is room for one callback, so a later setTimerChangedIn replaces the earlier one.
    TimerText timerIn;
    BehaviorSubject<SipCallModelRef> calls;
    BehaviorSubject<SipConnectingStatus> connection{SipConnectingStatus::NONE};

    // Publishes a call in `state` with `number` (and a contact named `name`).
    SipCallModelRef publish(CallState state, const QString& number = QStringLiteral("3055550142"),
                            const QString& name = {}, bool hold = false, bool mute = false)
    {
        auto model = std::make_shared<SipCallModel>();
        model->state = state;
        model->phoneNumber = number;
        model->hold = hold;
        model->mute = mute;
        // An empty name leaves the model's contact as constructed.
        if (!name.isEmpty()) {
            QuorvixContact contact;
            contact.contactNameGiven = name;
            model->contact = BaseContact(contact);
        }
        // Set before the stream emits, so a listener that asks for the current call already gets
        // this model.
        current = model;
        calls.add(model);
        return model;
    }
    void tick(const QString& text)
    {
        // Ticks before a callback has been set are dropped.
        if (timerIn) timerIn(text);
    }
    void setStatus(bool isRegistered, SipConnectingStatus s)
    {
        registered = isRegistered;
        status = s;
        connection.add(s);
    }

    void registerAccount() override { actions << QStringLiteral("register"); }
    // Lowers the flag but publishes nothing and leaves `status` alone, so a view learns of the
    // drop only by asking.
    void unregister() override
    {
        actions << QStringLiteral("unregister");
        registered = false;
    }
    void isRegistered(Answer<bool> answer) override { answer(registered); }
    void getConnectionStatus(Answer<SipConnectingStatus> answer) override { answer(status); }
    BehaviorSubject<SipConnectingStatus>& getConnectionStream() override { return connection; }
    BehaviorSubject<SipCallModelRef>& getCallStream() override { return calls; }
    void getCurrentCall(Answer<SipCallModelRef> answer) override { answer(current); }
    void setTimerChangedIn(TimerText action) override { timerIn = std::move(action); }
    void pickUpCall(Done done) override
    {
        actions << QStringLiteral("pickUp");
        if (done) done();
    }
    void handUpCall(bool hard, Done done) override
    {
        actions << (hard ? QStringLiteral("hangUp:hard") : QStringLiteral("hangUp"));
        if (done) done();
    }
    // Answers true each time and does not toggle the model's hold flag; muteAction treats mute
    // likewise.
    void holdAction(Answer<bool> answer) override
    {
        actions << QStringLiteral("hold");
        if (answer) answer(true);
    }
    void muteAction(Answer<bool> answer) override
    {
        actions << QStringLiteral("mute");
        if (answer) answer(true);
    }
    void sendTone(const QString& tone, Answer<QString> answer) override
    {
        actions << QStringLiteral("tone:") + tone;
        if (answer) answer(tone);
    }
    void transfer(const QString& target, Done done) override
    {
        actions << QStringLiteral("transfer:") + target;
        if (done) done();
    }
    void connectingWaiting(const QString&, Done done) override
    {
        actions << QStringLiteral("connectingWaiting");
        if (done) done();
    }
};
