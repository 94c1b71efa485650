#include "ui/call/softphone/softphone_park_section.h"

#include "ui/base/text/tx_text.h"
#include "ui/call/call_texts.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_park_chip.h"

#include <QGridLayout>
#include <QVBoxLayout>

SoftphoneParkSection::SoftphoneParkSection(SoftphonePanelModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("SoftphoneParkSection"));
    TXText::Style captionStyle;
    captionStyle.size = 11;
    captionStyle.weight = 600;
    captionStyle.maxLines = 1;
    captionStyle.themeColor = &QuorvixColors::textSecondary;
    caption_ = new TXText(QString(), captionStyle, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption_);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    for (int i = 0; i < 4; ++i) {
        auto* chip = new SoftphoneParkChip(this);
        chips_ << chip;
        grid->addWidget(chip, i / 2, i % 2);
    }
    refresh();
}

void SoftphoneParkSection::refresh()
{
    caption_->setText(model_->inActiveCall() ? callStrings().softphoneParkHint() : callStrings().parkingTitle());
    const QList<ParkSlot> parking = model_->parkingSlots().currentSlots();
    for (int i = 0; i < chips_.size(); ++i) {
        SoftphoneParkChip* chip = chips_[i];
        chip->setVisible(i < parking.size());
        if (i >= parking.size()) continue;
        const ParkSlot slot = parking[i];
        SoftphonePanelModel* model = model_;
        chip->setSlot(slot, model_->chipAction(slot), [model, slot] { model->clickChip(slot); });
    }
}

QString SoftphoneParkSection::caption() const
{
    return caption_->text();
}
