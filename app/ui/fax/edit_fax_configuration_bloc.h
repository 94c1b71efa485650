#pragma once

#include "domain/models/fax_configuration.h"
#include "domain/repository/fax_repository.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/logger.h"
#include "utils/rx/behavior_subject.h"

#include <memory>

// The controller of the fax-line edit form: sends the line's caller-ID name
// and e-mail address; savedStream() says true once the service saved them.
class EditFaxConfigurationBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    EditFaxConfigurationBloC(std::shared_ptr<Logger> logger, std::shared_ptr<FaxRepository> repository);

    BehaviorSubject<bool>& savedStream() { return saved_; }

    void updateFaxConfiguration(const FaxConfiguration& configuration);

    void dispose() override;

private:
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<FaxRepository> repository_;
    BehaviorSubject<bool> saved_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
