#pragma once

#include "domain/repository/fax_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/logger.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <memory>

// The controller of the Resend form: sends a fax again to a destination and
// downloads the fax's document for viewing.
class ResendFaxBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    ResendFaxBloC(std::shared_ptr<FaxRepository> repository, std::shared_ptr<Logger> logger);

    BehaviorSubject<QString>& sendFaxStream() { return sent_; }
    BehaviorSubject<QString>& documentPathStream() { return documentPath_; }

    void resendFax(const QString& faxFileUuid, const QString& destination);
    // Saves the document as `fileName`.pdf in the download folder.
    void getFaxDocument(const QString& faxFileUuid, const QString& fileName);

    void dispose() override;

private:
    void internalError(const QString& what);

    std::shared_ptr<FaxRepository> repository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<QString> sent_;
    BehaviorSubject<QString> documentPath_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
