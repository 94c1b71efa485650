#pragma once

#include "domain/models/destination.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/settings/call_forwarding/forwarding_model.h"
#include "utils/rx/behavior_subject.h"

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class CallRepository;
class Logger;

// The call-forwarding page's controller: one row per business number, each
// change sent at once as the whole destination.
//
// A save that did not succeed (an error, or a success carrying false: no
// network, no call role) puts the row back as it was before the switch,
// keeps the number typed for it, and says why. The opener's records (the
// list handed to loadForwardingConfigs) change only after the service
// saved the change.
class CallForwardingBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using Rows = std::shared_ptr<std::vector<ForwardingModel>>;
    using Records = std::shared_ptr<QList<Destination>>;

    CallForwardingBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger);
    ~CallForwardingBloC() override;

    // The rows (no value before loadForwardingConfigs).
    BehaviorSubject<Rows>& stream() { return stream_; }
    // True each time a change was saved.
    BehaviorSubject<bool>& savedStream() { return saved_; }

    // One row per record, in order; null does nothing.
    void loadForwardingConfigs(Records destinations);
    // Switches forwarding of row `row` on or off and sends it; `done` runs
    // once the answer was handled.
    void saveCallForwarding(int row, bool on, std::function<void()> done = {});

    void dispose() override;

private:
    void settle(const QString& uuid, const Destination& saved, bool on, bool succeeded);

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    Records records_;
    BehaviorSubject<Rows> stream_;
    BehaviorSubject<bool> saved_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
