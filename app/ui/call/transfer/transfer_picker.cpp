/*
 * Builds the picker's widgets and wires them to one model. Typed text goes to the model as the
 * query, the model answers with `changed`, and `refresh` then updates the spinner, the list rows
 * and the Transfer button from its state. A row click, the Return key and the button meet in
 * `transferTo`, which lets the model normalise and record the target before the caller's callback
 * gets it. The signals have to be connected before the model is loaded, because loading can finish
 * within the call.
 */
#include "ui/call/transfer/transfer_picker.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/text/tx_text.h"
#include "ui/call/call_glyphs.h"
#include "ui/call/call_texts.h"
#include "ui/call/transfer/transfer_list_model.h"
#include "ui/call/transfer/transfer_picker_button.h"
#include "ui/call/transfer/transfer_picker_model.h"
#include "ui/call/transfer/transfer_row_delegate.h"
#include "ui/call/transfer/transfer_search_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

TransferPicker::TransferPicker(TransferPickerStyle style, OnSelected onSelected, std::function<void()> onCancel,
                               QWidget* parent, TransferPickerModel* model)
    : QWidget(parent), look_(TransferPickerLook::of(style)), onSelected_(std::move(onSelected)),
      onCancel_(std::move(onCancel)), model_(model ? model : TransferPickerModel::fromRegistry(this))
{
    setObjectName(QStringLiteral("TransferPicker"));
    // A model passed in without a parent is adopted and dies with the picker. One that already has
    // a parent stays with that owner, which must keep it alive as long as the picker uses it.
    if (!model_->parent()) model_->setParent(this);
    listModel_ = new TransferListModel(model_, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, look_.spaceUnderList);
    column->setSpacing(10);

    // Header.
    TXText::Style titleStyle;
    titleStyle.size = look_.titleSize;
    titleStyle.weight = 700;
    titleStyle.maxLines = 1;
    if (style == TransferPickerStyle::mobileCall) titleStyle.color = QColor(Qt::white);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    // Both header styles share this action. An empty `onCancel` makes the button do nothing, and
    // the picker stays open until its caller closes it.
    auto cancel = [this] {
        if (onCancel_) onCancel_();
    };
    if (style == TransferPickerStyle::desktop) {
        title_ = new TXText(callStrings().transfer(), titleStyle, this);
        close_ = new DesktopToolbarButton(DesktopGlyph::close(), QString(), cancel, this);
        close_->setToolTipSource(callText(StringKey::cancel));
        header->addWidget(title_, 1);
        header->addWidget(close_);
    } else {
        // The centring has to be set before the title is made from this style. The desktop title
        // keeps the style's default alignment.
        titleStyle.alignment = Qt::AlignCenter;
        title_ = new TXText(callStrings().transfer(), titleStyle, this);
        auto* cancelButton = new TransferPickerButton(TransferPickerButton::Kind::text, look_, DesktopGlyph(),
                                                      callText(StringKey::cancel), cancel, this);
        header->addWidget(cancelButton);
        header->addWidget(title_, 1);
        // Balances the cancel button so the title stays centred.
        auto* balance = new QWidget(this);
        balance->setFixedWidth(cancelButton->sizeHint().width());
        header->addWidget(balance);
    }
    column->addLayout(header);

    // Input row.
    field_ = new TransferSearchField(look_, this);
    transfer_ = new TransferPickerButton(TransferPickerButton::Kind::filled, look_, CallGlyphs::callForwarded(),
                                         callText(StringKey::transfer), {}, this);
    auto* inputRow = new QHBoxLayout();
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(8);
    inputRow->addWidget(field_, 1);
    inputRow->addWidget(transfer_);
    column->addLayout(inputRow);

    spinner_ = new CircularProgress(22, 2.5, [this] { return look_.accent(QuorvixColorsX::colors(this)); }, this);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("TransferList"));
    list_->setModel(listModel_);
    // The view does not take ownership of a delegate, so the list is given as its parent to have
    // it deleted along with the list.
    list_->setItemDelegate(new TransferRowDelegate(look_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Section titles, the no-match line and the other rows have different heights, so the view
    // must ask the delegate for each size.
    list_->setUniformItemSizes(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setCursor(Qt::PointingHandCursor);
    column->addWidget(list_, 1);
    // A clicked target takes the same path as typed text, so it is normalised and recorded too.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QString target = index.data(TransferListModel::TargetRole).toString();
        if (!target.isEmpty()) transferTo(target);
    });

    QLineEdit* edit = field_->lineEdit();
    connect(edit, &QLineEdit::textChanged, model_, &TransferPickerModel::setQuery);
    // Return does not go through the button's action. Text such as "( )" is still harmless here,
    // as it normalises to nothing and `transferTo` then stops.
    connect(edit, &QLineEdit::returnPressed, this, [this] { transferTo(field_->lineEdit()->text()); });
    connect(model_, &TransferPickerModel::changed, this, &TransferPicker::refresh);
    // The first refresh shows the state before loading, normally the spinner. It is also needed
    // for a model that was loaded earlier, since `load` then returns without a signal.
    refresh();
    model_->load();
}

QLineEdit* TransferPicker::input() const
{
    return field_->lineEdit();
}

bool TransferPicker::showsSpinner() const
{
    // `isHidden` tells whether the spinner itself was hidden. `isVisible` would also be false
    // while the picker is not yet on screen.
    return !spinner_->isHidden();
}

void TransferPicker::refresh()
{
    spinner_->setVisible(model_->loading());
    list_->setVisible(!model_->loading());
    listModel_->rebuild();
    if (model_->canTransfer()) {
        // The action reads the field when it is clicked, so it uses the text of that moment. The
        // guarded pointer turns it into a no-op if the picker is gone.
        QPointer<TransferPicker> self(this);
        transfer_->setAction([self] {
            if (self) self->transferTo(self->field_->lineEdit()->text());
        });
    } else {
        // An empty action is what puts the button in its dimmed state.
        transfer_->setAction({});
    }
}

void TransferPicker::transferTo(const QString& text)
{
    // "12-34 (5)" is recorded and handed on as "12345". The callback comes last because the caller
    // may close the picker in it.
    const std::optional<QString> target = model_->transferTo(text);
    if (target && onSelected_) onSelected_(*target);
}

void TransferPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag limits this to the first show, so showing the picker again does not move the focus.
    if (look_.focusFieldOnOpen && !focused_) {
        focused_ = true;
        QPointer<QLineEdit> edit(field_->lineEdit());
        // Focus is set from the event loop, after the show event has been handled. The timer is
        // dropped if the picker is destroyed first, and the pointer covers the field.
        QTimer::singleShot(0, this, [edit] {
            if (edit) edit->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TransferPicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The title holds a fixed string and must be set again, as must the texts in the list
        // rows. The picker's own buttons fetch their labels in their own `changeEvent`.
        if (auto* t = qobject_cast<TXText*>(title_)) t->setText(callStrings().transfer());
        listModel_->rebuild();
    }
    QWidget::changeEvent(event);
}
