#pragma once

#include "domain/models/quorvix_contact.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <memory>

class Logger;
class QuorvixContactRepository;

// What the new and edit contact forms' controllers share: the saved-contact
// stream and the save itself (loading flag, the repository's answer, the
// error text).
class QuorvixContactSaveBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    // The contact the service saved; no initial value.
    BehaviorSubject<QuorvixContact>& savedContactStream() { return saved_; }

    void dispose() override;

protected:
    enum class Kind { create, update };
    QuorvixContactSaveBloC(std::shared_ptr<QuorvixContactRepository> repository, std::shared_ptr<Logger> logger);

    void save(const QuorvixContact& contact, Kind kind);

private:
    std::shared_ptr<QuorvixContactRepository> repository_;
    std::shared_ptr<Logger> logger_;
    BehaviorSubject<QuorvixContact> saved_;
    // Expires with the controller: answers that arrive later are dropped.
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
