/*
 * Shows a list of destinations as tappable rows and reports the chosen one through a callback.
 * setRows keeps the models in rows_ and rebuilds the row widgets to match, so a row needs to know
 * only its index. A click runs pick(), which looks the index up in rows_ and passes that
 * destination on. The marks come from the models: a click does not move the filled ring until
 * setRows is called again.
 */
#include "ui/settings/destination_picker_view.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/settings/settings_tap_row.h"
#include "utils/app_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A thin full-width line.
class PickerLine : public QWidget {
public:
    explicit PickerLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QuorvixColorsX::colors(this).divider, 0.5));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};

class PickerRow : public SettingsTapRow {
public:
    PickerRow(const DestinationUIModel& row, std::function<void()> onClick, QWidget* parent)
        : SettingsTapRow(parent), row_(row)
    {
        setAction(std::move(onClick));
        setHighlight({&QuorvixColors::border, 0.4, 0, {}});
        const bool described = row_.destination.destinationDescription.has_value();
        // The taller row makes room for the description line above the number.
        setFixedHeight(described ? 66 : 50);
        setAccessibleName(row_.destination.destinationNumber);
    }

protected:
    void paintContent(QPainter& p, const QuorvixColors& c) override
    {
        const QRectF mark(20, (height() - 20) / 2.0, 20, 20);
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and reaches 1 to each side of its path, so the ring is drawn 1 inside
        // the square to keep its edge from being cut off.
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (row_.selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            // An inset of 5 gives a dot 10 across. The ring ends 2 inside the square, which leaves
            // a gap of 3 between them.
            p.drawEllipse(mark.adjusted(5, 5, -5, -5));
        }
        const int left = 56;
        const int w = width() - left - 16;
        const QFont descFont = KitFont::font(14, 500);
        const QFont numberFont = KitFont::font(16);
        const QFontMetrics dm(descFont);
        const QFontMetrics nm(numberFont);
        const std::optional<QString>& description = row_.destination.destinationDescription;
        // Height of the text as a whole, used to centre one or two lines alike. With a number line
        // of 19 and a description line of 17, the block is 19 + 17 + 2 = 38; in a row of 66 the
        // description starts at 14 and the number at 33.
        const int block = nm.height() + (description ? dm.height() + 2 : 0);
        int y = (height() - block) / 2;
        if (description) {
            p.setFont(descFont);
            p.setPen(c.textPrimary);
            p.drawText(QRect(left, y, w, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       dm.elidedText(*description, Qt::ElideRight, w));
            y += dm.height() + 2;
        }
        p.setFont(numberFont);
        p.setPen(c.textSecondary);
        p.drawText(QRect(left, y, w, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nm.elidedText(AppUtils::showPhoneNumberInFormat(row_.destination.destinationNumber),
                                 Qt::ElideRight, w));
    }

private:
    DestinationUIModel row_;
};

} // namespace

DestinationPickerView::DestinationPickerView(const QString& heading, std::function<void(const Destination&)> picked,
                                             QWidget* parent)
    : QWidget(parent), picked_(std::move(picked))
{
    QWidget* body = this;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(0);
    TXText::Style headingStyle;
    headingStyle.size = 24;
    headingStyle.weight = 600;
    headingStyle.themeColor = &QuorvixColors::textHeading;
    heading_ = new TXText(heading, headingStyle, body);
    auto* headingRow = new QHBoxLayout();
    headingRow->setContentsMargins(20, 0, 20, 16);
    headingRow->addWidget(heading_);
    column->addLayout(headingRow);
    column->addWidget(new PickerLine(body));
    list_ = new QVBoxLayout();
    list_->setSpacing(0);
    column->addLayout(list_);
    column->addStretch(1);
}

void DestinationPickerView::setHeading(const QString& heading)
{
    heading_->setText(heading);
}

void DestinationPickerView::setRows(const QList<DestinationUIModel>& rows)
{
    rows_ = rows;
    // takeAt releases only the layout item, so the widget is deleted separately. deleteLater
    // matters because setRows may run inside a row's own click, and that row must survive until
    // its handler returns.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QWidget* owner = list_->parentWidget();
    for (int i = 0; i < rows_.size(); ++i) {
        // The captured index stays right because rows_ and the row widgets are replaced together.
        list_->addWidget(new PickerRow(rows_.at(i), [this, i] { pick(i); }, owner));
        list_->addWidget(new PickerLine(owner));
    }
}

void DestinationPickerView::pick(int index)
{
    // pick is public, so an index outside the list is ignored, as is a click when no callback was
    // given.
    if (index < 0 || index >= rows_.size() || !picked_) return;
    // The callback receives a reference into rows_; it must not use it after calling setRows.
    picked_(rows_.at(index).destination);
}
