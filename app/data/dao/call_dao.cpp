/*
 * Gives the cache interface its fallback bodies: each operation defined here ignores its arguments
 * and ends in notProvided, which throws std::logic_error. An operation that a subclass leaves out
 * therefore stops with its own name in the error instead of passing for an empty cache or a failed
 * write.
 */
#include "data/dao/call_dao.h"

#include <stdexcept>
#include <string>

// The text for getCalls reads "call cache without getCalls". Being declared [[noreturn]] is what
// lets the bodies below end without a return value; it must keep throwing, because a normal return
// would run them off their end.
void CallDao::notProvided(const char* operation)
{
    throw std::logic_error(std::string("call cache without ") + operation);
}

// Throws straight to the caller; the failure callback is not used.
void CallDao::getCalls(int, int, const QString&, std::function<void(CallPage)>, OnFailure)
{
    notProvided("getCalls");
}

bool CallDao::insertCalls(const QList<std::optional<Call>>&)
{
    notProvided("insertCalls");
}

QList<VoiceMailModel> CallDao::getVoiceMails(int, int, const QString&)
{
    notProvided("getVoiceMails");
}

bool CallDao::insertVoiceMails(const QList<std::optional<VoiceMailModel>>&)
{
    notProvided("insertVoiceMails");
}

QList<Extension> CallDao::getExtensions()
{
    notProvided("getExtensions");
}

bool CallDao::insertExtensions(const QList<Extension>&)
{
    notProvided("insertExtensions");
}

QList<Destination> CallDao::getDestination(const QString&, bool)
{
    notProvided("getDestination");
}

bool CallDao::insertDestinations(const QList<Destination>&, const QString&)
{
    notProvided("insertDestinations");
}

bool CallDao::insertFavoriteDestination(const Destination&, const QString&)
{
    notProvided("insertFavoriteDestination");
}

std::optional<Destination> CallDao::getVoiceDestinationSettings()
{
    notProvided("getVoiceDestinationSettings");
}

bool CallDao::saveVoiceDestinationSettings(const Destination&)
{
    notProvided("saveVoiceDestinationSettings");
}

std::optional<SimPhoneNumber> CallDao::getSimPhoneNumber()
{
    notProvided("getSimPhoneNumber");
}

bool CallDao::saveSimPhoneNumber(const SimPhoneNumber&)
{
    notProvided("saveSimPhoneNumber");
}

std::optional<QString> CallDao::getFileUri(const QString&)
{
    notProvided("getFileUri");
}

bool CallDao::saveFileUri(const QString&, const QString&)
{
    notProvided("saveFileUri");
}

std::optional<QString> CallDao::getQuorvixCallerNumber()
{
    notProvided("getQuorvixCallerNumber");
}

bool CallDao::saveQuorvixCallerNumber(const QString&)
{
    notProvided("saveQuorvixCallerNumber");
}

bool CallDao::saveMyExtension(const Extension&)
{
    notProvided("saveMyExtension");
}
