#include "res/strings/strings_en.h"
#include "res/strings/strings_es.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const StringsEn en;
const StringsEs es;

// Every text key with its name and accessor, straight from the key list.
struct KeyReader {
    const char* name;
    QString (StringsBase::*read)() const;
};
const std::vector<KeyReader>& allKeys()
{
    static const std::vector<KeyReader> keys{
#define QUORVIX_TEST_KEY(name) {#name, &StringsBase::name},
        QUORVIX_STRING_TEXT_KEYS(QUORVIX_TEST_KEY)
#undef QUORVIX_TEST_KEY
    };
    return keys;
}

TEST(StringsTables, EveryKeyHasATextInBothLanguages)
{
    // 421 texts; with textDirection and the six members that take a value the
    // table has 428 members. One more text: the refusal to open a file type
    // that could run code (fileTypeNotAllowed). Three more: a call that
    // cannot start, a call asked for during another, a transfer that failed.
    // Three more: a redirect refused, an answer and a download too large.
    // Six more: the player's two failures (no audio output, a file that
    // cannot play) and the four titles of history rows without a name.
    // Ten more: why a call ended (eight) and which device a call misses (two).
    // One more: an answer cut short.
    // Four more: a message link refused (linkNotOpened), the question before
    // a link opens with its button (openLinkQuestion, openAction) and the
    // selectable message text's "Select all" (selectAllAction).
    // Five more: the attachment file menu (saveCopyAction, showInFolderAction,
    // copySaved) and why an attachment was not downloaded (mediaAddressRefused,
    // mediaTimedOut).
    // One more (noMessageNumber): a message not sent while the domain has no
    // default message number.
    // Three more: a fax attachment that is not a readable fax document, one
    // too large, and a fax the service did not confirm (faxFileNotAccepted,
    // faxFileTooLarge, faxNotAccepted).
    // Five more: the payment forms' checks of the expiry, the security code,
    // the routing and account numbers, and the question before a stored
    // payment method is deleted.
    // Five more: why a calling mode cannot be switched on (no extension, no
    // mobile number, an unverified one), a forwarding change that was not
    // saved, and a chosen audio device that is not connected.
    // One more: an audio test that could not start (audioTestNotStarted).
    // Seventeen more: what could not be handed to the desktop (a link, a file,
    // an address, a file gone), a sign-out that left something and what, or
    // that failed; an unreachable service; a message to send again; who
    // handles billing; a setting not stored; an invoice no longer open, a
    // payment already sent, one whose outcome is unknown and one waiting for
    // the list to be loaded again.
    // Two more: a sign-out whose rest could not be noted for the next start,
    // and a sign-in held back while what the last account left is still there.
    // Three more: a list that cannot load and that it loads by itself once
    // the service answers, and a session the service ended.
    // Two more: a message link refused for the user name before its host
    // (linkNamesAUser) and a folder nothing showed (folderNotShown).
    // Three more: a file picked for a message that is empty, that cannot be
    // read, or that is named as a picture and is none.
    // Two more: a picture too large to show, and what can still be done
    // with it (pictureTooLarge, pictureOpenOrSave).
    // Five more: why a mail link in a message is refused (mailLink...).
    // Two more: a payment on its way asked to close (paymentBeingSent), and a
    // balance that could not be loaded (balanceCannotLoad).
    ASSERT_EQ(allKeys().size(), 505u);
    for (const KeyReader& key : allKeys()) {
        EXPECT_FALSE((en.*key.read)().isEmpty()) << "English " << key.name;
        EXPECT_FALSE((es.*key.read)().isEmpty()) << "Spanish " << key.name;
        // The accessor and the lookup by key read the same entry.
        EXPECT_EQ((en.*key.read)(), en.text(static_cast<StringKey>(&key - allKeys().data()))) << key.name;
    }
    EXPECT_EQ(en.textDirection(), Qt::LeftToRight);
    EXPECT_EQ(es.textDirection(), Qt::LeftToRight);
    EXPECT_EQ(en.languageCode(), QStringLiteral("en"));
    EXPECT_EQ(es.languageCode(), QStringLiteral("es"));
}

TEST(StringsTables, SharedKeysReadTheSameInBothLanguages)
{
    const std::set<std::string> shared{"appName", "contactTableName", "contactTablePhone", "copyright", "cvv",
                                       "cvvLabel", "email", "extAbbr", "fax", "faxEmail", "filterAction", "no",
                                       "ok", "totalLabel"};
    std::set<std::string> equal;
    for (const KeyReader& key : allKeys()) {
        if ((en.*key.read)() == (es.*key.read)()) equal.insert(key.name);
    }
    for (const std::string& name : shared) EXPECT_TRUE(equal.count(name)) << name;
}

struct Wording {
    QString (StringsBase::*read)() const;
    const char* name;
    QString english;
    QString spanish;
};
void PrintTo(const Wording& w, std::ostream* os)
{
    *os << w.name;
}

class WordingTest : public ::testing::TestWithParam<Wording> {};

TEST_P(WordingTest, StoredExactlyAsWritten)
{
    EXPECT_EQ((en.*GetParam().read)(), GetParam().english);
    EXPECT_EQ((es.*GetParam().read)(), GetParam().spanish);
}

#define W(key, english, spanish) Wording{&StringsBase::key, #key, QStringLiteral(english), QStringLiteral(spanish)}
INSTANTIATE_TEST_SUITE_P(
    Texts, WordingTest,
    ::testing::Values(
        W(openApp, "Open Quorvix", "Abrir Quorvix"), W(quitApp, "Quit Quorvix", "Salir de Quorvix"),
        W(internalServerError, "Opps !! Sorry, an error has occurred, try later",
          "¡¡Oops !! Lo sentimos, se ha producido un error, intente más tarde."),
        W(notFound, "Opps !! Sorry, an error has occurred, try later",
          "¡¡Oops !! Lo sentimos, se ha producido un error, intente más tarde"),
        W(upgradeInfo1, "3,2,1 ... Update!", "3,2,1... ¡Actualizar!"),
        W(unblockNumberNotification, "The number was unblocked.", "El número está activo"),
        W(voicemailTab, "Voicemail", "Buzón"), W(hold, "Hold", "Pausa"),
        W(callingStatus, "Calling…", "Llamando…"), W(connectingCall, "Calling...", "Llamando..."),
        W(sendFaxSuccessInfo1, "Success! Your Fax to ", "El envío fue exitoso! Su fax a "),
        W(sendFaxSuccessInfo2, " is on it's way", "está en camino"),
        W(voipModeInfo2, " - Using VoIP allows call control features (e.g. hold music and call transfer).",
          " - El uso de VoIP permite funciones de control de llamadas (por ejemplo, música en espera y "
          "transferencia de llamadas)."),
        W(delete_, "Delete", "Eliminar"), W(areYouSure, "Are you sure?", "Estás seguro?"),
        W(location, "Location", "Negocio"), W(speaker, "Speaker", "Audio"),
        W(themeSystem, "Automatic", "Automático"), W(themeSystemSubtitle, "Match system", "Según el sistema"),
        W(backgroundCallsStep3, "Under Battery, choose \"No restrictions\".", "En Batería, elige \"Sin restricciones\".")),
    [](const auto& info) { return std::string(info.param.name); });
#undef W

struct ValueCase {
    const char* name;
    std::function<QString(const StringsBase&)> build;
    QString english;
    QString spanish;
};
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueMemberTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueMemberTest, JoinsTheValueWithoutOtherSeparators)
{
    EXPECT_EQ(GetParam().build(en), GetParam().english);
    EXPECT_EQ(GetParam().build(es), GetParam().spanish);
}

INSTANTIATE_TEST_SUITE_P(
    Members, ValueMemberTest,
    ::testing::Values(
        ValueCase{"usesOne", [](const StringsBase& s) { return s.transferUses(1); }, "1 use", "1 uso"},
        ValueCase{"usesZero", [](const StringsBase& s) { return s.transferUses(0); }, "0 uses", "0 usos"},
        ValueCase{"usesMany", [](const StringsBase& s) { return s.transferUses(12); }, "12 uses", "12 usos"},
        ValueCase{"usesNegative", [](const StringsBase& s) { return s.transferUses(-1); }, "-1 uses", "-1 usos"},
        ValueCase{"usesNoGrouping", [](const StringsBase& s) { return s.transferUses(12345); }, "12345 uses",
                  "12345 usos"},
        ValueCase{"parkPosition", [](const StringsBase& s) { return s.parkPosition(3); }, "Position 3",
                  "Posición 3"},
        ValueCase{"providerTimeout", [](const StringsBase& s) { return s.providerTimeout(QStringLiteral("WhatsApp")); },
                  "The WhatsApp provider has timed out. Please try another channel.",
                  "El proveedor WhatsApp agotó el tiempo de espera. Pruebe otro canal."},
        ValueCase{"providerTimeoutEmpty", [](const StringsBase& s) { return s.providerTimeout(QString()); },
                  "The  provider has timed out. Please try another channel.",
                  "El proveedor  agotó el tiempo de espera. Pruebe otro canal."},
        ValueCase{"providerNotConfigured",
                  [](const StringsBase& s) { return s.providerNotConfigured(QStringLiteral("whatsapp")); },
                  "The whatsapp provider is not properly configured. Please contact the administrator.",
                  "El proveedor whatsapp no está configurado correctamente. Contacte al administrador."},
        ValueCase{"callParkedAt", [](const StringsBase& s) { return s.callParkedAt(QStringLiteral("*5901")); },
                  "Call parked at *5901", "Llamada parqueada en *5901"},
        ValueCase{"inCallWith", [](const StringsBase& s) { return s.inCallWith(QStringLiteral("Ann")); },
                  "In call with Ann", "En llamada con Ann"},
        ValueCase{"inCallWithEmpty", [](const StringsBase& s) { return s.inCallWith(QString()); }, "In call with ",
                  "En llamada con "},
        // Screens that join fragments with a value.
        ValueCase{"faxSentToast",
                  [](const StringsBase& s) {
                      return s.sendFaxSuccessInfo1() + ' ' + QStringLiteral("5550100") + ' ' + s.sendFaxSuccessInfo2();
                  },
                  "Success! Your Fax to  5550100  is on it's way", "El envío fue exitoso! Su fax a  5550100 está en camino"},
        ValueCase{"deleteConversation",
                  [](const StringsBase& s) { return s.doYouWantToDeleteConversation() + QStringLiteral(" Ann?"); },
                  "Do you really want to delete this conversation with Ann?", "Se eliminará la conversación con Ann?"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
