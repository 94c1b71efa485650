/*
 * Maps a registration model to a dot colour and to one of the status sheets, and opens that sheet.
 * Dot and sheet resolve do-not-disturb by the same expression and let it win over the calling
 * mode, so the two must change together or the dot will not match the sheet. Opening first takes
 * the pure decision, then hands the bottom-sheet call a builder that wraps the chosen content in
 * the common card frame.
 */
#include "ui/call/sip_call/sip_status_dialogs.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/call/sip_call/sip_cellular_status_sheet.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"
#include "ui/call/sip_call/sip_dnd_status_sheet.h"
#include "ui/call/sip_call/sip_status_sheet_frame.h"
#include "ui/call/sip_call/sip_voip_status_sheet.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"

#include <memory>

QColor sipStatusDotColor(const QWidget* context, const SipConnectingInfoModel& model, std::optional<bool> dndOverride)
{
    const QuorvixColors& c = QuorvixColorsX::colors(context);
    // An override counts even when it is false: a model flag of true with an override of false
    // gives false. An unset flag without an override is off.
    const bool dnd = dndOverride ? *dndOverride : model.dnd.value_or(false);
    if (dnd) return c.warning;
    if (model.mode == CallMode::VOIP) {
        // Registration is tested before status, so an unregistered extension gets the divider
        // colour whatever its status.
        if (!model.registered) return c.divider;
        return model.status == SipConnectingStatus::CONNECTING ? c.success : c.error;
    }
    return c.success;
}

SipStatusSheet sipStatusSheetFor(const SipConnectingInfoModel& model, std::optional<bool> dndOverride)
{
    const bool dnd = dndOverride ? *dndOverride : model.dnd.value_or(false);
    if (dnd) return SipStatusSheet::doNotDisturb;
    switch (model.mode) {
    case CallMode::VOIP:
        return SipStatusSheet::voip;
    case CallMode::CELLULAR:
        return SipStatusSheet::cellular;
    case CallMode::NONE:
        break;
    }
    return SipStatusSheet::none;
}

void showSipStatusDialog(QWidget* context, const std::shared_ptr<SipConnectingIndicatorBloC>& bloc,
                         const SipConnectingInfoModel& model,
                         std::optional<bool> dndOverride)
{
    const SipStatusSheet sheet = sipStatusSheetFor(model, dndOverride);
    if (sheet == SipStatusSheet::none) return;
    // The controller may go with its screen while the sheet is open.
    std::weak_ptr<SipConnectingIndicatorBloC> weakBloc = bloc;
    // The builder holds copies of the decision and the model, so the sheet shows the state at the
    // time of this call.
    showQModalBottomSheet2(
        context,
        [sheet, weakBloc, model]() -> QWidget* {
            switch (sheet) {
            case SipStatusSheet::doNotDisturb:
                return new SipStatusSheetFrame(new SipDndStatusSheet());
            case SipStatusSheet::cellular:
                return new SipStatusSheetFrame(new SipCellularStatusSheet(), 78);
            case SipStatusSheet::voip:
                return new SipStatusSheetFrame(new SipVoipStatusSheet(model, [weakBloc](bool wasActive) {
                    const auto bloc = weakBloc.lock();
                    // With the controller gone, the action is dropped.
                    if (!bloc) return;
                    if (wasActive) bloc->disconnectSip();
                    else bloc->connectSip();
                }));
            case SipStatusSheet::none:
                break;
            }
            return nullptr;
        },
        QColor(Qt::transparent));
}
