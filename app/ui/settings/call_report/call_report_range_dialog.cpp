/*
 * Builds the list of ranges and carries the chosen index back to the caller. A click on an option
 * goes through choose() to the dialog's callback, which showCallReportRangeDialog() sets up to pop
 * the dialog with the index as its result. The result handler then checks that value and passes it
 * to the caller's own callback, so the caller hears of a choice through the dialog's result and
 * not directly from the click.
 */
#include "ui/settings/call_report/call_report_range_dialog.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_dialog_view.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/call_report/call_report_glyphs.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kOptionHeight = 44;
constexpr int kMark = 22;

// One range: its mark (a check-mark disc for the current range, an empty
// circle for the others), an 18 gap and the label.
class RangeOption : public QAbstractButton {
public:
    RangeOption(const QString& label, bool current, QWidget* parent) : QAbstractButton(parent), current_(current)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kOptionHeight);
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuorvixColors& colors = QuorvixColorsX::colors(this);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            QColor hover = colors.border;
            hover.setAlphaF(0.45);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QRectF mark(8, (height() - kMark) / 2.0, kMark, kMark);
        if (current_) CallReportGlyphs::paintCheckCircle(p, mark, colors.primary, colors.popupBackground);
        else CallReportGlyphs::circle().paint(p, mark, colors.primary);
        const QFont font = KitFont::font(15, current_ ? 600 : 400);
        // The label starts at 48 and stops 8 before the right edge, so a 328 pixel row leaves it
        // 272 pixels before it is elided.
        const int left = 8 + kMark + 18;
        p.setFont(font);
        p.setPen(colors.textPrimary);
        p.drawText(QRect(left, 0, width() - left - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - left - 8));
    }
    // paintEvent() reads underMouse() for the hover fill, so entering and leaving each have to
    // request a repaint.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool current_;
};

}  // namespace

CallReportRangeDialog::CallReportRangeDialog(const QStringList& labels, int current, std::function<void(int)> onChosen,
                                             QWidget* parent)
    : QWidget(parent), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("CallReportRangeDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(2);
    TXText::Style titleStyle;
    titleStyle.size = 16;
    titleStyle.weight = 700;
    titleStyle.themeColor = &QuorvixColors::textPrimary;
    auto* title = new TXText(CustomLocalizationsDelegate::stringsBase->filterLabel(), titleStyle, this);
    column->addWidget(title);
    column->addSpacing(10);
    // The position in `labels` is the index that is answered, so the order must match the caller's
    // ranges. A `current` outside the list marks no option.
    for (int i = 0; i < labels.size(); ++i) {
        auto* option = new RangeOption(labels[i], i == current, this);
        connect(option, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        options_ << option;
        column->addWidget(option);
    }
}

void CallReportRangeDialog::choose(int index)
{
    if (onChosen_) onChosen_(index);
}

CallReportRangeDialog* showCallReportRangeDialog(QWidget* context, const QStringList& labels, int current,
                                                 std::function<void(int)> onChosen)
{
    // The callback is needed to construct the dialog, before its pointer exists. The lambda shares
    // this holder and sees the pointer assigned below; the QPointer turns null once the dialog is
    // destroyed, so a later call does not pop it.
    auto holder = std::make_shared<QPointer<CallReportRangeDialog>>();
    auto* dialog = new CallReportRangeDialog(labels, current, [holder](int index) {
        if (*holder) NavigationUtils::pop(*holder, index);
    });
    *holder = dialog;
    const bool shown = showDesktopDialog(context, dialog, QSize(360, 440), [onChosen](const QVariant& result) {
        // An invalid QVariant also converts to 0, which is a real index. Checking both validity
        // and `ok` keeps such a result from being taken for the first range.
        bool ok = false;
        const int index = result.toInt(&ok);
        if (result.isValid() && ok && onChosen) onChosen(index);
    });
    // Null tells the caller that no dialog was shown, so the result has to be tested before use.
    return shown ? dialog : nullptr;
}
