#pragma once

#include "domain/models/call_report_extension_model.h"
#include "domain/models/report_total_model.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class CallRepository;
class Logger;

// The call report's controller: the eight totals and the per-extension call
// counts of one of the six ranges (CallReportPeriod).
//
// The figures streams carry the figures of the range last asked for; an
// empty value means that range's figures could not be loaded (or are being
// loaded after another range's were shown), so a page never shows one
// period's numbers under another period's name. Until the first answer the
// streams hold nothing.
class CallReportBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using Clock = std::function<QDateTime()>;
    using ExtensionRows = QList<CallReportExtensionModel>;

    // `clock` gives the current local time (the system's without one).
    CallReportBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                   Clock clock = {});

    // Loads the totals, then the per-extension counts, of the range; the
    // period is computed at each step from the current time. A failed step
    // empties its figures and the other step still runs; the load's first
    // failure is published, once. Only the latest load publishes: an earlier one still under way
    // is dropped.
    void loadData(int rangeIndex);

    BehaviorSubject<std::optional<ReportTotalModel>>& streamTotal() { return total_; }
    BehaviorSubject<std::optional<ExtensionRows>>& streamExtension() { return extensions_; }

    void dispose() override;

private:
    void loadExtensions(int rangeIndex, quint64 load);
    // Ends the load `load` after an unexpected failure.
    void unexpected(const char* where, quint64 load);
    bool current(quint64 load) const { return load == load_; }
    // Publishes the first failure of the load `load`; later ones are not
    // said again.
    void failed(quint64 load, const AppError& error);

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    Clock clock_;

    BehaviorSubject<std::optional<ReportTotalModel>> total_;
    BehaviorSubject<std::optional<ExtensionRows>> extensions_;
    // The range whose figures the streams hold (-1: none yet).
    int figuresRange_ = -1;
    quint64 load_ = 0;
    quint64 failureSaid_ = 0;
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
