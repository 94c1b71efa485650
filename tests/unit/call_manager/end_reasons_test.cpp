#include "call_manager_fixture.h"

#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"

// Why a call ended, as the user is told: the final event of the SIP stack
// (status, cause, which side) → the localized text of the toast and of the
// softphone (the reason on the model published at the end). The calls are
// placed the way every call button (a calls-page row's call-back, the
// dialer) places them: through the call repository.

namespace {

using Type = SipCallEvent::Type;
using Orig = SipCallEvent::Originator;
using Cause = SipCallEvent::Cause;

struct EndCase {
    const char* name;
    Type type;
    Orig originator;
    int status;
    Cause cause;
    CallEndReason reason;
    const char16_t* english;  // nullptr: nothing is said
    const char16_t* spanish;
};

const EndCase kEndCases[] = {
    {"hung up by the far end", Type::Ended, Orig::Remote, 0, Cause::Bye, CallEndReason::hungUp, nullptr, nullptr},
    {"hung up here", Type::Ended, Orig::Local, 0, Cause::Bye, CallEndReason::hungUp, nullptr, nullptr},
    {"cancelled here", Type::Failed, Orig::Local, 0, Cause::Canceled, CallEndReason::hungUp, nullptr, nullptr},
    {"the caller gave up", Type::Failed, Orig::Remote, 487, Cause::Canceled, CallEndReason::hungUp, nullptr, nullptr},
    {"486 busy here", Type::Failed, Orig::Remote, 486, Cause::Busy, CallEndReason::busy, u"The number is busy.",
     u"El número está ocupado."},
    {"600 busy everywhere", Type::Failed, Orig::Remote, 600, Cause::Busy, CallEndReason::busy,
     u"The number is busy.", u"El número está ocupado."},
    {"603 decline", Type::Failed, Orig::Remote, 603, Cause::Rejected, CallEndReason::declined,
     u"The call was declined.", u"La llamada fue rechazada."},
    {"404 not found", Type::Failed, Orig::Remote, 404, Cause::NotFound, CallEndReason::notFound,
     u"The number does not exist. Check it and try again.", u"El número no existe. Compruébalo e inténtalo de nuevo."},
    {"484 address incomplete", Type::Failed, Orig::Remote, 484, Cause::Other, CallEndReason::notFound,
     u"The number does not exist. Check it and try again.", u"El número no existe. Compruébalo e inténtalo de nuevo."},
    {"480 temporarily unavailable", Type::Failed, Orig::Remote, 480, Cause::Unavailable, CallEndReason::unavailable,
     u"The number is not available right now or did not answer.",
     u"El número no está disponible en este momento o no contestó."},
    {"408 request timeout", Type::Failed, Orig::Remote, 408, Cause::RequestTimeout, CallEndReason::unavailable,
     u"The number is not available right now or did not answer.",
     u"El número no está disponible en este momento o no contestó."},
    {"407 authentication", Type::Failed, Orig::Remote, 407, Cause::AuthenticationError,
     CallEndReason::notRegistered,
     u"The call could not be placed: your extension is not connected. Please try again in a moment.",
     u"No se pudo realizar la llamada: tu extensión no está conectada. Inténtalo de nuevo en un momento."},
    {"488 not acceptable here", Type::Failed, Orig::Remote, 488, Cause::MediaError, CallEndReason::mediaFailed,
     u"The call could not connect: no audio format in common with the other party.",
     u"No se pudo conectar la llamada: no hay un formato de audio en común con la otra parte."},
    {"no relay for the offer", Type::Failed, Orig::Local, 0, Cause::MediaError, CallEndReason::relayUnreachable,
     u"The call could not connect: the media relay cannot be reached. Check your network and try again.",
     u"No se pudo conectar la llamada: el servidor de medios no responde. Comprueba tu red e inténtalo de nuevo."},
    {"no relay for the answer", Type::Failed, Orig::Local, 488, Cause::MediaError, CallEndReason::relayUnreachable,
     u"The call could not connect: the media relay cannot be reached. Check your network and try again.",
     u"No se pudo conectar la llamada: el servidor de medios no responde. Comprueba tu red e inténtalo de nuevo."},
    {"our description refused", Type::Failed, Orig::Local, 488, Cause::MediaError, CallEndReason::mediaFailed,
     u"The call could not connect: no audio format in common with the other party.",
     u"No se pudo conectar la llamada: no hay un formato de audio en común con la otra parte."},
    {"500 server error", Type::Failed, Orig::Remote, 500, Cause::Other, CallEndReason::failed,
     u"The call could not be completed.", u"No se pudo completar la llamada."},
    {"answer never acknowledged", Type::Failed, Orig::System, 408, Cause::RequestTimeout, CallEndReason::failed,
     u"The call could not be completed.", u"No se pudo completar la llamada."},
};

const StringsEn kEnglish;
const StringsEs kSpanish;

class EndReasonsTest : public CallManagerTest {
protected:
    void TearDown() override
    {
        CustomLocalizationsDelegate::stringsBase = saved_;
        CallManagerTest::TearDown();
    }
    void useLanguage(const StringsBase& table) { CustomLocalizationsDelegate::stringsBase = &table; }

    // A row's call-back to `number`, placed by the stack.
    FakeSipStackCall* callBack(const QString& number = QStringLiteral("13055550142"))
    {
        calls->notifyInitCall(number);
        FakeSipStackCall* call = lastOutgoing();
        if (call) agent->raise(call, Type::New, Orig::Local);
        return call;
    }

private:
    const StringsBase* saved_ = CustomLocalizationsDelegate::stringsBase;
};

TEST_F(EndReasonsTest, EachEndSaysWhyInBothLanguages)
{
    for (const EndCase& c : kEndCases) {
        for (const StringsBase* table : {static_cast<const StringsBase*>(&kEnglish), static_cast<const StringsBase*>(&kSpanish)}) {
            SCOPED_TRACE(std::string(c.name) + " / " + table->languageCode().toStdString());
            SetUp();
            useLanguage(*table);
            make();
            ASSERT_NO_FATAL_FAILURE(registered());
            FakeSipStackCall* call = callBack();
            ASSERT_TRUE(call);
            if (c.type == Type::Ended) {
                agent->raise(call, Type::Accepted, Orig::Remote, 200);
                agent->raise(call, Type::Confirmed, Orig::Local);
            }
            // The engine's words when no relay answered (MediaSessionImpl).
            const QString text = c.reason == CallEndReason::relayUnreachable
                                     ? QStringLiteral("no relay candidate: the TURN server is unreachable")
                                     : QString();
            agent->raise(call, c.type, c.originator, c.status, text, c.cause);

            const char16_t* expected = table == &kEnglish ? c.english : c.spanish;
            EXPECT_EQ(manager->currentCall()->state, CallState::NONE);
            EXPECT_EQ(manager->currentCall()->endReason, c.reason);
            EXPECT_EQ(callEndReasonText(c.reason), expected ? QString::fromUtf16(expected) : QString());
            if (expected) EXPECT_EQ(notices, QStringList{QString::fromUtf16(expected)});
            else EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
            TearDown();
        }
    }
}

TEST_F(EndReasonsTest, ALostMediaPathEndsTheCallAndSaysSo)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = callBack();
    agent->raise(call, Type::Accepted, Orig::Remote, 200);
    agent->raise(call, Type::Confirmed, Orig::Local);
    call->reportIce(MediaSession::IceState::Connected);
    call->reportIce(MediaSession::IceState::Failed);
    ASSERT_EQ(call->hangUps, QList<int>{603});
    // The stack reports our own hang-up.
    agent->raise(call, Type::Ended, Orig::Local, 0, QString(), Cause::Bye);
    EXPECT_EQ(manager->currentCall()->endReason, CallEndReason::mediaLost);
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callEndedMediaLost()});

    // The next call that is simply hung up says nothing.
    notices.clear();
    FakeSipStackCall* next = callBack();
    agent->raise(next, Type::Ended, Orig::Remote, 0, QString(), Cause::Bye);
    EXPECT_EQ(manager->currentCall()->endReason, CallEndReason::hungUp);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(EndReasonsTest, ACallBackWhileNotRegisteredSaysSoInTheSoftphoneToo)
{
    make();
    calls->notifyInitCall(QStringLiteral("13055550142"));
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callRefusedNotRegistered()});
    EXPECT_EQ(manager->currentCall()->state, CallState::NONE);
    EXPECT_EQ(manager->currentCall()->endReason, CallEndReason::notRegistered);
}

TEST_F(EndReasonsTest, ACallBackToARowWithoutANumberSaysSoInsteadOfDialling)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    calls->notifyInitCall(QStringLiteral(" "));
    EXPECT_TRUE(agent->callTargets.isEmpty());
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callEndedNotFound()});
    EXPECT_EQ(manager->currentCall()->endReason, CallEndReason::notFound);
}

// ---- a call whose devices cannot be opened ------------------------------------------------

TEST_F(EndReasonsTest, AMissingDeviceIsToldOnceAndTheCallGoesOn)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = callBack();
    // The media session could not open the microphone before the answer came.
    call->missing = MediaSession::MissingDevices{true, false};
    agent->raise(call, Type::Accepted, Orig::Remote, 200);
    agent->raise(call, Type::Confirmed, Orig::Local);
    EXPECT_TRUE(manager->currentCall()->inputMissing);
    EXPECT_FALSE(manager->currentCall()->outputMissing);
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callNoMicrophone()});

    call->reportMissingDevices({true, true});
    EXPECT_TRUE(manager->currentCall()->outputMissing);
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.last(), CustomLocalizationsDelegate::stringsBase->callNoAudioOutput());

    // Both come back: the model follows, nothing more is said, the call is on.
    call->reportMissingDevices({false, false});
    EXPECT_FALSE(manager->currentCall()->inputMissing);
    EXPECT_FALSE(manager->currentCall()->outputMissing);
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(manager->currentCall()->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_TRUE(call->hangUps.isEmpty());
}

} // namespace
