#pragma once

#include "ui/call/sip_call/sip_connecting_info_model.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class SipConnectingIndicatorBloC;

// The colour of a registration chip's status dot: warning under
// do-not-disturb; in VoIP mode grey (divider) while not registered, success
// when registered and connected, error otherwise; success in any other mode.
// `dndOverride` replaces the model's do-not-disturb.
QColor sipStatusDotColor(const QWidget* context, const SipConnectingInfoModel& model,
                         std::optional<bool> dndOverride = std::nullopt);

// The sheets a chip opens, as the pure decision.
enum class SipStatusSheet { none, doNotDisturb, voip, cellular };
SipStatusSheet sipStatusSheetFor(const SipConnectingInfoModel& model, std::optional<bool> dndOverride = std::nullopt);

// Opens the sheet of the current state over the window of `context`: the
// do-not-disturb sheet under do-not-disturb (any mode), else the VoIP sheet
// (register or unregister the extension by hand) or the cellular-mode sheet;
// nothing without a calling mode.
void showSipStatusDialog(QWidget* context, const std::shared_ptr<SipConnectingIndicatorBloC>& bloc,
                         const SipConnectingInfoModel& model,
                         std::optional<bool> dndOverride = std::nullopt);
