/*
 * Builds one side's options anew each time showOptions() is called, keeping no copy of the
 * devices. AudioDeviceChoice decides which option is marked; the selectable rows are recorded in
 * order, while the note for an empty list and the greyed row stay out of that record. A click only
 * passes the row's id to the callback: the mark moves when the owner calls showOptions() again
 * with the new choice.
 */
#include "ui/settings/audio_devices/audio_option_card.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/audio_devices/audio_device_choice.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/settings/settings_tap_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The radio glyph: filled in the primary colour when marked.
class RadioMark : public QWidget {
public:
    RadioMark(bool marked, bool dimmed, QWidget* parent) : QWidget(parent), marked_(marked), dimmed_(dimmed)
    {
        setFixedSize(18, 18);
        // Lets clicks on the glyph through to the row beneath, which carries the action.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = marked_ ? c.primary : c.textTertiary;
        if (dimmed_) ring.setAlphaF(0.45);
        p.setPen(QPen(ring, 1.8));
        p.setBrush(Qt::NoBrush);
        // The inset leaves room for half the pen outside the path: in the 18 wide box the ring is
        // 15 wide, and its 1.8 pen reaches 0.9 beyond that, still 0.6 inside the edge. The dot
        // below, inset by 5, is 8 wide.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        if (!marked_) return;
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
    }

private:
    bool marked_;
    bool dimmed_;
};

// Installs the layout on `row`, which must not have one yet, since Qt does not replace a widget's
// layout. The row gets no action here, so the greyed row can share this look.
QWidget* optionLine(QWidget* row, bool marked, const QString& label, bool dimmed)
{
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);
    line->addWidget(new RadioMark(marked, dimmed, row), 0, Qt::AlignVCenter);
    TXText::Style style;
    style.size = 14;
    style.maxLines = 1;
    if (dimmed) style.themeColor = &QuorvixColors::textTertiary;
    auto* text = new TXText(label, style, row);
    text->setObjectName(QStringLiteral("audioOptionLabel"));
    line->addWidget(text, 1);
    return row;
}

}  // namespace

AudioOptionCard::AudioOptionCard(Select select, QWidget* parent) : DesktopCard(parent), select_(std::move(select))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(1, 4, 1, 4);
    column_->setSpacing(0);
}

void AudioOptionCard::showOptions(const QList<AudioDevice>& devices, const std::optional<QString>& saved,
                           const std::optional<QString>& savedLabel, const std::optional<QString>& defaultName)
{
    // The old rows are deleted later, not at once: a click's callback may lead back here while the
    // clicked row is still running its handler. The layout items are ours once taken out and go
    // immediately.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    options_.clear();
    unavailable_ = nullptr;
    marked_ = 0;
    const std::optional<QString> chosen = AudioDeviceChoice::effective(saved, devices);

    auto addOption = [this](const QString& label, bool marked, std::optional<QString> id) {
        auto* row = new SettingsTapRow(this);
        optionLine(row, marked, label, false);
        // The id is captured by value, as the row outlives this call and the device list passed to
        // it.
        row->setAction([this, id] {
            if (select_) select_(id);
        });
        row->setProperty("audioDeviceId", id ? QVariant(*id) : QVariant());
        // The size before appending is the new row's index: with the default and one device
        // already there, the next device is marked as 2.
        if (marked) marked_ = static_cast<int>(options_.size());
        options_.append(row);
        column_->addWidget(row);
    };

    QString systemDefault = strings().audioSystemDefault();
    if (defaultName) systemDefault += QStringLiteral(" (") + *defaultName + QStringLiteral(")");
    // Marked whenever no saved device is effective, so also while the saved one is unplugged.
    addOption(systemDefault, !chosen, std::nullopt);
    for (const AudioDevice& device : devices) {
        column_->addWidget(new DesktopHairline(1, this));
        // A device without a label shows its id, so that the row is not blank.
        addOption(device.label.isEmpty() ? device.id : device.label, chosen && *chosen == device.id, device.id);
    }
    if (devices.isEmpty()) {
        column_->addWidget(new DesktopHairline(1, this));
        TXText::Style style;
        style.size = 13;
        style.themeColor = &QuorvixColors::textSecondary;
        auto* box = new QWidget(this);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(14, 10, 14, 10);
        line->addWidget(new TXText(strings().audioNoDevices(), style, box));
        column_->addWidget(box);
    }
    if (AudioDeviceChoice::savedUnavailable(saved, devices)) {
        column_->addWidget(new DesktopHairline(1, this));
        unavailable_ = new QWidget(this);
        unavailable_->setObjectName(QStringLiteral("audioUnavailableDevice"));
        // Reading *saved is valid here, as savedUnavailable() is true only with a saved id. That
        // id stands in when no label was stored. The row is not added to options_, so
        // markedIndex() cannot point at it.
        optionLine(unavailable_, false,
                   savedLabel.value_or(*saved) + QStringLiteral(" (") + strings().audioDeviceUnavailable() +
                       QStringLiteral(")"),
                   true);
        column_->addWidget(unavailable_);
    }
}
