#include "ui/call/softphone/softphone_dialer.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/kit_font.h"
#include "ui/call/android_keypad/key_pad_android_widget.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_input_filter.h"
#include "ui/call/call_texts.h"
#include "ui/call/softphone/softphone_panel_model.h"
#include "ui/call/softphone/softphone_pill_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

SoftphoneDialer::SoftphoneDialer(SoftphonePanelModel* model, QWidget* parent)
    : SoftphoneCardFrame(parent), model_(model), input_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("SoftphoneDialer"));
    input_->setObjectName(QStringLiteral("SoftphoneDialInput"));
    input_->setAlignment(Qt::AlignCenter);
    input_->setFrame(false);
    input_->setFont(KitFont::font(22, 500));
    CallInputFilter::install(input_, &CallInputFilter::dialCharacter);
    connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setDialText(text); });
    connect(input_, &QLineEdit::returnPressed, this, [this] { model_->placeCall(); });

    backspace_ = new DesktopToolbarButton(CallGlyphs::backspace(), QString(), [this] { model_->backspace(); }, this);
    backspace_->setToolTipSource(callText(StringKey::delete_));
    backspace_->setFocusPolicy(Qt::NoFocus);
    // Keeps the field centred while the backspace button shows at its right.
    balance_ = new QWidget(this);
    balance_->setFixedSize(DesktopToolbarButton::kSize, DesktopToolbarButton::kSize);

    auto* field = new QHBoxLayout();
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(4);
    field->addWidget(balance_);
    field->addWidget(input_, 1);
    field->addWidget(backspace_);
    content()->addLayout(field);
    content()->addSpacing(6);

    keypad_ = new KeyPadAndroidWidget([model](const QString& key) { model->appendDialKey(key); },
                                      [model](const QString& key) { model->longPressDialKey(key); }, false, this);
    content()->addWidget(keypad_);
    content()->addSpacing(14);
    call_ = new SoftphonePillButton(CallGlyphs::phone(), callText(StringKey::actionCall),
                                    softphoneSlot(&QuorvixColors::success), [model] { model->placeCall(); }, this);
    content()->addWidget(call_);
    restyle();
    refresh();
}

void SoftphoneDialer::refresh()
{
    if (input_->text() != model_->dialText()) input_->setText(model_->dialText());
    const bool empty = model_->dialText().isEmpty();
    backspace_->setVisible(!empty);
    balance_->setVisible(!empty);
}

void SoftphoneDialer::restyle()
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    input_->setPlaceholderText(callStrings().softphoneDialHint());
    QPalette palette = input_->palette();
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(QPalette::PlaceholderText, c.divider);
    palette.setColor(QPalette::Base, Qt::transparent);
    input_->setPalette(palette);
    input_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                              .arg(c.textPrimary.name(QColor::HexArgb)));
}

void SoftphoneDialer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        restyle();
    SoftphoneCardFrame::changeEvent(event);
}
