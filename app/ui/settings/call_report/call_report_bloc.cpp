/*
 * Runs a load as a chain of two repository requests: the answer to the totals request starts the
 * extensions request, and the answer to that one clears the loading state. Each load takes a
 * number from load_ and carries it through its callbacks, which drop their answer once the number
 * is no longer the latest. Exceptions from either step meet in one handler, which ends the load
 * early.
 */
#include "ui/settings/call_report/call_report_bloc.h"

#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/settings/call_report/call_report_period.h"
#include "utils/logger.h"

#include <exception>

CallReportBloC::CallReportBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                               Clock clock)
    : callRepository_(std::move(callRepository)),
      logger_(std::move(logger)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// Must be called from inside a catch block: the bare throw rethrows the exception being handled,
// and with none active it would terminate the program.
void CallReportBloC::unexpected(const char* where, quint64 load)
{
    QString what = QStringLiteral("unknown error");
    try {
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logger_->error(QStringLiteral("CallReportBloC %1: %2").arg(QLatin1String(where), what));
    // The error is logged even for a superseded load, but the streams and the loading state then
    // belong to the newer one.
    if (!current(load)) return;
    // The load ends here: neither step's figures are known for this period.
    if (total_.hasValue()) sinkAdd(total_, std::optional<ReportTotalModel>());
    if (extensions_.hasValue()) sinkAdd(extensions_, std::optional<ExtensionRows>());
    failed(load, AppError(CustomLocalizationsDelegate::stringsBase->internalServerError()));
    setIsLoading(false);
}

void CallReportBloC::failed(quint64 load, const AppError& error)
{
    // Load numbers start at 1, so the initial 0 matches no load. If both steps of load 3 fail, the
    // first sets failureSaid_ to 3 and the second returns here.
    if (failureSaid_ == load) return;
    failureSaid_ = load;
    onError(error);
}

void CallReportBloC::loadData(int rangeIndex)
{
    const quint64 load = ++load_;
    setIsLoading(true);
    // Figures of another range must not stay on screen while this one loads.
    if (figuresRange_ != rangeIndex && (total_.hasValue() || extensions_.hasValue())) {
        if (total_.hasValue()) sinkAdd(total_, std::optional<ReportTotalModel>());
        if (extensions_.hasValue()) sinkAdd(extensions_, std::optional<ExtensionRows>());
    }
    // Set before any answer arrives, so loading the same range again skips the clearing above and
    // keeps the old figures visible meanwhile.
    figuresRange_ = rangeIndex;
    std::weak_ptr<int> alive = lifetime_;
    try {
        const CallReportPeriod period = CallReportPeriod::of(rangeIndex, clock_());
        callRepository_->getReportTotal(
            period.start, period.end, [this, alive, load, rangeIndex](Result<ReportTotalModel> result) {
                // The lifetime test must come first, because current() reads a member and the
                // object may be gone when the answer arrives.
                if (alive.expired() || !current(load)) return;
                try {
                    if (result.isSuccess()) {
                        sinkAdd(total_, std::optional<ReportTotalModel>(result.value()));
                    } else {
                        sinkAdd(total_, std::optional<ReportTotalModel>());
                        failed(load, result.getError());
                    }
                } catch (...) {
                    unexpected("totals", load);
                    return;
                }
                // Reached after a failed totals result too, but not after an exception, which has
                // already ended the load.
                loadExtensions(rangeIndex, load);
            });
    } catch (...) {
        unexpected("totals", load);
    }
}

void CallReportBloC::loadExtensions(int rangeIndex, quint64 load)
{
    std::weak_ptr<int> alive = lifetime_;
    try {
        const CallReportPeriod period = CallReportPeriod::of(rangeIndex, clock_());
        callRepository_->getReportCallExtension(
            period.start, period.end, [this, alive, load](Result<ExtensionRows> result) {
                if (alive.expired() || !current(load)) return;
                try {
                    if (result.isSuccess()) {
                        sinkAdd(extensions_, std::optional<ExtensionRows>(result.value()));
                    } else {
                        sinkAdd(extensions_, std::optional<ExtensionRows>());
                        failed(load, result.getError());
                    }
                } catch (...) {
                    unexpected("extensions", load);
                    return;
                }
                // A superseded load returns before this line, so it cannot clear the loading state
                // of its successor.
                setIsLoading(false);
            });
    } catch (...) {
        unexpected("extensions", load);
    }
}

void CallReportBloC::dispose()
{
    total_.close();
    extensions_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
