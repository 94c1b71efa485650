#include "ui/base/bloc/error_handler_bloc.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"

void ErrorHandlerBloC::onError(const AppError& error)
{
    if (const auto* server = error.as<ServerException>(); server && server->code() == 1000) {
        clearError();
        return;
    }
    if (!error_.isClosed()) error_.add(getResponseError(error));
}

void ErrorHandlerBloC::clearError()
{
    if (!error_.isClosed()) error_.add(std::nullopt);
}

QString ErrorHandlerBloC::getResponseError(const AppError& error)
{
    if (const auto* server = error.as<ServerException>()) return server->message().value_or(QString());
    if (error.isText()) return error.text();
    if (error.as<SocketException>()) return CustomLocalizationsDelegate::stringsBase->notNetworkConnect();
    return CustomLocalizationsDelegate::stringsBase->internalServerError();
}
