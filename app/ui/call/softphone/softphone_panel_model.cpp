#include "ui/call/softphone/softphone_panel_model.h"

#include "domain/repository/call_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"
#include "ui/call/call_input_filter.h"
#include "ui/call/call_texts.h"
#include "ui/call/sip_call/sip_bloc.h"
#include "utils/app_utils.h"

#include <QRegularExpression>

SoftphonePanelModel::SoftphonePanelModel(std::shared_ptr<SipBloC> bloc, std::shared_ptr<SipCallManager> callManager,
                                         std::shared_ptr<CallRepository> callRepository,
                                         DesktopParkingSlots& parkingSlots, QObject* parent)
    : QObject(parent), bloc_(std::move(bloc)), callManager_(std::move(callManager)),
      callRepository_(std::move(callRepository)), parkingSlots_(parkingSlots)
{
}

SoftphonePanelModel::~SoftphonePanelModel()
{
    lifetime_.reset();
    callSubscription_.cancel();
    timerSubscription_.cancel();
    slotsSubscription_.cancel();
}

void SoftphonePanelModel::start()
{
    std::weak_ptr<int> alive = lifetime_;
    if (callManager_) {
        // Whichever of this answer and the stream's first value comes last
        // sets the current call.
        callManager_->getCurrentCall([this, alive](SipCallModelRef call) {
            if (alive.expired()) return;
            current_ = std::move(call);
            emit changed();
        });
    }
    callSubscription_ = bloc_->callStream().listen([this, alive](const SipCallModelRef& call) {
        if (!alive.expired()) onCall(call);
    });
    timerSubscription_ = bloc_->timerStream().listen([this, alive](const QString&) {
        if (!alive.expired()) emit changed();
    });
    slotsSubscription_ = parkingSlots_.parkSlots().listen([this, alive](const QList<ParkSlot>&) {
        if (!alive.expired()) emit changed();
    });
}

void SoftphonePanelModel::onCall(const SipCallModelRef& call)
{
    const bool ended = !call || call->state == CallState::NONE;
    if (ended && current_) parkingSlots_.clearRetrieved(current_->phoneNumber);
    if (call != current_) endNoticeDismissed_ = false;
    current_ = call;
    if (ended) {
        keypadShown_ = false;
        dtmfDigits_.clear();
        // The next call starts its duration from "00:00".
        bloc_->timerStream().reset();
    }
    emit changed();
}

SoftphonePanelModel::MainCard SoftphonePanelModel::mainCardFor(const SipCallModelRef& call)
{
    if (!call) return MainCard::dialer;
    switch (call->state) {
    case CallState::INCOMING:
        return MainCard::incoming;
    case CallState::INIT_CALL:
        return MainCard::calling;
    case CallState::OUTGOING_PROGRESS_IN:
    case CallState::OUTGOING_PROGRESS_OUT:
    case CallState::HOLD:
        return MainCard::active;
    case CallState::NONE:
        break;
    }
    return MainCard::dialer;
}

bool SoftphonePanelModel::inActiveCall() const
{
    return mainCard() == MainCard::active;
}

std::optional<DesktopParkingSlots::Retrieved> SoftphonePanelModel::retrieval() const
{
    if (!current_) return std::nullopt;
    return parkingSlots_.retrievedFor(current_->phoneNumber);
}

QString SoftphonePanelModel::displayName() const
{
    if (!current_) return QString();
    if (const auto r = retrieval(); r && r->caller) return *r->caller;
    if (current_->contact) {
        const QString name = current_->contact->displayName().trimmed();
        if (!name.isEmpty()) return name;
    }
    return AppUtils::showPhoneNumberInFormat(current_->phoneNumber);
}

QString SoftphonePanelModel::displayNumber() const
{
    if (const auto r = retrieval()) return CustomLocalizationsDelegate::stringsBase->parkPosition(r->position);
    if (!current_ || current_->phoneNumber.isEmpty()) return QString();
    return AppUtils::showPhoneNumberInFormat(current_->phoneNumber);
}

QString SoftphonePanelModel::initials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QString accented = QStringLiteral("ÁÉÍÓÚÑáéíóúñ");
    QString out;
    for (const QString& word : name.split(blanks, Qt::SkipEmptyParts)) {
        const QChar first = word.at(0);
        const bool letter = (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
                            (first >= QLatin1Char('a') && first <= QLatin1Char('z')) || accented.contains(first);
        if (!letter) continue;
        out += first.toUpper();
        if (out.size() == 2) break;
    }
    return out;
}

QString SoftphonePanelModel::durationText() const
{
    auto& timer = bloc_->timerStream();
    return timer.hasValue() ? timer.value() : QStringLiteral("00:00");
}

void SoftphonePanelModel::setDialText(const QString& text)
{
    const QString kept = CallInputFilter::filter(text, &CallInputFilter::dialCharacter);
    if (kept == dialText_) return;
    dialText_ = kept;
    endNoticeDismissed_ = true;
    emit changed();
}

QString SoftphonePanelModel::noticeText() const
{
    if (!current_) return QString();
    if (current_->state == CallState::NONE)
        return endNoticeDismissed_ ? QString() : callEndReasonText(current_->endReason);
    QStringList lines;
    if (current_->inputMissing) lines << callStrings().callNoMicrophone();
    if (current_->outputMissing) lines << callStrings().callNoAudioOutput();
    return lines.join(QLatin1Char(' '));
}

void SoftphonePanelModel::appendDialKey(const QString& key)
{
    setDialText(dialText_ + key);
}

void SoftphonePanelModel::longPressDialKey(const QString& key)
{
    if (key == QLatin1String("0")) setDialText(dialText_ + QLatin1Char('+'));
}

void SoftphonePanelModel::backspace()
{
    if (!dialText_.isEmpty()) setDialText(dialText_.chopped(1));
}

void SoftphonePanelModel::placeCall()
{
    const QString number = dialText_.trimmed();
    if (number.isEmpty()) return;
    // The call manager answers the request; the models it then publishes
    // bring the calling card.
    if (callRepository_) callRepository_->notifyInitCall(number);
    dialText_.clear();
    emit changed();
}

void SoftphonePanelModel::toggleKeypad()
{
    keypadShown_ = !keypadShown_;
    emit changed();
}

void SoftphonePanelModel::sendTone(const QString& key)
{
    dtmfDigits_ += key;
    emit changed();
    bloc_->sendTone(key);
}

QString SoftphonePanelModel::parkLabel(const QString& name, const QString& number)
{
    if (name.isEmpty()) return number;
    if (!number.isEmpty() && !name.contains(number)) return name + QStringLiteral(" (") + number + QLatin1Char(')');
    return name;
}

SoftphonePanelModel::ChipAction SoftphonePanelModel::chipAction(const ParkSlot& slot) const
{
    if (slot.busy) return ChipAction::retrieve;
    return inActiveCall() ? ChipAction::park : ChipAction::none;
}

void SoftphonePanelModel::clickChip(const ParkSlot& clicked)
{
    // A copy: every change of the slots redraws the chips, which replaces
    // the click handler that may own `clicked`.
    const ParkSlot slot = clicked;
    switch (chipAction(slot)) {
    case ChipAction::retrieve:
        parkingSlots_.retrieve(slot.code);
        break;
    case ChipAction::park: {
        const QString number = current_ ? current_->phoneNumber : QString();
        parkingSlots_.markParked(slot.code, parkLabel(displayName(), number));
        bloc_->transfer(slot.code);
        break;
    }
    case ChipAction::none:
        break;
    }
}
