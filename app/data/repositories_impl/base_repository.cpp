#include "data/repositories_impl/base_repository.h"

#include "di/injector.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

void BaseRepository::logException(const AppError& error) const
{
    const std::shared_ptr<Logger> logger = errorLogger();
    if (!logger) return;
    if (const auto* server = error.as<ServerException>()) logger->error(server->toLogInfo());
    else logger->error(error.describe());
}

bool BaseRepository::isHostUnableException(const AppError* error)
{
    if (!error) return false;
    const auto* socket = error->as<SocketException>();
    if (!socket) return false;
    return socket->message().contains(QLatin1String("Failed host lookup:"))
        || socket->message().contains(QLatin1String("No route to host"));
}

std::shared_ptr<Logger> BaseRepository::errorLogger() const
{
    Injector* injector = Injector::instance();
    if (!injector || !injector->isRegistered<Logger>()) return nullptr;
    return injector->getLogger();
}

QString BaseRepository::notNetworkText()
{
    return CustomLocalizationsDelegate::stringsBase->notNetworkConnect();
}
