#include "data/converters/billing_converter.h"
#include "data/converters/contact_history_converter.h"
#include "data/converters/fax_converter.h"
#include "data/converters/message_sms_converter.h"
#include "data/converters/quorvix_contact_converter.h"
#include "data/converters/user_converter.h"
#include "data/converters/voice_mail_converter.h"
#include "domain/exceptions/type_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <type_traits>

// The service forms of messages, contacts, a number's history, fax, billing,
// the signed-in user and voicemail, read from any bytes. The first byte picks
// the reader (its value modulo the number of readers, in the order of
// kReaders); the rest is the answer: an object is read as one entry, a list
// entry by entry (as a page's "items"). Every reader may refuse an entry only
// with TypeError, the readers that answer none or null refuse nothing by
// throwing, and what a reader accepts survives its cache form: written and
// read again it gives the same model (or, where the model has no equality,
// the same cache form).
namespace {

[[noreturn]] void fail(const char* reader, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", reader, what);
    std::abort();
}

// Runs `read`; false when it refused the entry with TypeError.
template <typename F>
bool accepted(F&& read)
{
    try {
        read();
        return true;
    } catch (const TypeError&) {
        return false;
    }
}

// A reader that must never throw: anything thrown is a fault.
template <typename F>
void neverThrows(const char* reader, F&& read)
{
    try {
        read();
    } catch (...) {
        fail(reader, "threw although it answers none for what it cannot read");
    }
}

// The cache form read back: the same model, and no refusal.
template <typename Model, typename Write, typename Read>
void sameModel(const char* reader, const Model& model, Write write, Read read)
{
    std::optional<Model> back;
    try {
        back = read(write(model));
    } catch (const TypeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail(reader, "refused its own cache form");
    }
    if (!(*back == model)) {
        std::fprintf(stderr, "%s\nread back and written again:\n%s\n", QJsonDocument(write(model)).toJson().constData(),
                     QJsonDocument(write(*back)).toJson().constData());
        fail(reader, "cache form read back differs");
    }
}

// For models without equality: the cache form written, read and written
// again is the same form.
template <typename Model, typename Write, typename Read>
void sameForm(const char* reader, const Model& model, Write write, Read read)
{
    const QJsonObject first = write(model);
    QJsonObject second;
    try {
        second = write(read(first));
    } catch (const TypeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail(reader, "refused its own cache form");
    }
    if (first != second) {
        std::fprintf(stderr, "%s\n%s\n", QJsonDocument(first).toJson().constData(),
                     QJsonDocument(second).toJson().constData());
        fail(reader, "cache form read back differs");
    }
}

// Reads `json` with `read`; what it accepts, as its cache form keeps it
// (`kept`), must read back from that form as the same model.
template <typename Read, typename Write, typename ReadBack, typename Keep = std::identity>
void keepsModel(const char* reader, const QJsonObject& json, Read read, Write write, ReadBack readBack, Keep kept = {})
{
    std::optional<std::decay_t<std::invoke_result_t<Read, const QJsonObject&>>> model;
    if (accepted([&] { model = read(json); })) sameModel(reader, kept(*model), write, readBack);
}

// The same for models without equality: the cache form must read back to
// itself.
template <typename Read, typename Write, typename ReadBack>
void keepsForm(const char* reader, const QJsonObject& json, Read read, Write write, ReadBack readBack)
{
    std::optional<std::decay_t<std::invoke_result_t<Read, const QJsonObject&>>> model;
    if (accepted([&] { model = read(json); })) sameForm(reader, *model, write, readBack);
}

// The contact as its cache form keeps it: the names and each phone's number,
// not the phone's label.
QuorvixContact asCached(QuorvixContact contact)
{
    for (PhoneNumber& phone : contact.phones) phone.phoneLabel.reset();
    return contact;
}

void thread(const QJsonObject& json)
{
    std::optional<MessageThread> service;
    std::optional<MessageThread> local;
    neverThrows("thread", [&] { service = MessageSmsConverter::messageThreadFromJson(json); });
    neverThrows("thread", [&] { local = MessageSmsConverter::messageThreadFromLocalJson(json); });
    const auto write = &MessageSmsConverter::messageThreadToJson;
    const auto read = [](const QJsonObject& o) {
        std::optional<MessageThread> t = MessageSmsConverter::messageThreadFromLocalJson(o);
        if (!t) fail("thread", "refused its own cache form");
        return *t;
    };
    if (service) sameModel("thread", *service, write, read);
    if (local) sameModel("thread (cache form)", *local, write, read);
}

void message(const QJsonObject& json)
{
    accepted([&] { MessageSmsConverter::messageFromJson(json); });
    accepted([&] { MessageSmsConverter::mediaFromJson(json); });
    accepted([&] { MessageSmsConverter::messageTemplateModelFromJson(json); });
}

void contact(const QJsonObject& json)
{
    keepsModel("contact", json, &QuorvixContactConverter::quorvixContactFromJson,
               &QuorvixContactConverter::quorvixContactToJsonForLS, &QuorvixContactConverter::quorvixContactFromJson,
               &asCached);
    accepted([&] { QuorvixContactConverter::newQuorvixContactFromJson(json); });
}

void history(const QJsonObject& json)
{
    neverThrows("history", [&] { ContactHistoryConverter::jsonToHistoryModel(json); });
}

void fax(const QJsonObject& json)
{
    keepsModel("fax", json, &FaxConverter::faxFromJson, &FaxConverter::faxToJson, &FaxConverter::faxFromJson);
    keepsModel("fax status", json, &FaxConverter::faxStatusFromJson, &FaxConverter::faxStatusToJson,
               &FaxConverter::faxStatusFromJson);
    keepsModel("fax line", json, &FaxConverter::faxConfigurationFromJson, &FaxConverter::faxConfigurationToJson,
               &FaxConverter::faxConfigurationFromJson);
}

void billing(const QJsonObject& json)
{
    accepted([&] { BillingConverter::invoiceModelFromJson(json); });
    accepted([&] { BillingConverter::paymentMadeFromJson(json); });
    accepted([&] { BillingConverter::paymentMethodModelFromJson(json); });
    accepted([&] { BillingConverter::paymentMethodModelFromJson(json, QStringLiteral("pm-visa")); });
}

void user(const QJsonObject& json)
{
    using U = UserConverter;
    accepted([&] { U::loginFrom(json); });
    neverThrows("message length", [&] { U::messageLength(json); });
    for (User (*read)(const QJsonObject&) : {&U::fullUserFromJson, &U::userFromJson, &U::userFromJsonLocalStorage})
        keepsForm("user", json, read, &U::userToJsonLocalStorage, &U::userFromJsonLocalStorage);
    keepsForm("token", json, &U::tokenFromJson, &U::tokenToJson, &U::tokenFromJson);
    keepsModel("SIP account", json, &U::sipConfigModelFromJson, &U::sipConfigToLocalStorage, &U::sipConfigModelFromJson);
    for (RealTimeConfiguration (*read)(const QJsonObject&) :
         {&U::realTimeConfigurationFromJson, &U::realTimeConfigurationFromLocalStorage})
        keepsModel("hub", json, read, &U::realTimeConfigurationToLocalStorage, &U::realTimeConfigurationFromLocalStorage);
    accepted([&] { U::domainFromJson(json); });
}

void voicemail(const QJsonObject& json)
{
    const auto kept = [](VoiceMailModel voicemail) {
        if (voicemail.contact) voicemail.contact = asCached(*voicemail.contact);
        return voicemail;
    };
    keepsModel("voicemail", json, &VoiceMailConverter::voiceMailFromJson, &VoiceMailConverter::voiceMailToJson,
               &VoiceMailConverter::voiceMailFromJson, kept);
    keepsModel("voicemail box", json, &VoiceMailConverter::voiceMailInfoModelFromJson,
               &VoiceMailConverter::voiceMailInfoModelToJson, &VoiceMailConverter::voiceMailInfoModelFromJson);
    accepted([&] { VoiceMailConverter::blockNumberFromJson(json); });
}

// The first byte of an input picks one of these; json_reader_seeds.py writes
// the seeds with the same numbering.
constexpr void (*kReaders[])(const QJsonObject&) = {thread, message, contact, history, fax, billing, user, voicemail};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with clock changes, so dates carry offsets other than zero.
    if (!std::getenv("TZ")) setenv("TZ", "America/New_York", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const auto read = kReaders[data[0] % std::size(kReaders)];
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    if (doc.isObject()) read(doc.object());
    for (const QJsonValue& entry : doc.array())
        if (entry.isObject()) read(entry.toObject());
    return 0;
}
