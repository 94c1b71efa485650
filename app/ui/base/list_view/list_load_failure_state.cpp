#include "ui/base/list_view/list_load_failure_state.h"

#include "data/network/service_reachability.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/text/tx_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPicture = 120;

// A cloud crossed out on a soft disc of the error colour.
class FailurePicture : public QWidget {
public:
    explicit FailurePicture(QWidget* parent) : QWidget(parent) { setFixedSize(kPicture, kPicture); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const DesktopGlyph cloudOff = DesktopGlyph::fromSvgElements(
            "<path d=\"M22.6 17.4A5 5 0 0 0 18 10h-1.3A8 8 0 0 0 9.3 4.3\"/>"
            "<path d=\"M5 5a8 8 0 0 0 4 15h9a5 5 0 0 0 1.7-.3\"/><path d=\"M2 2l20 20\"/>");
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::alpha(c.error, 10));
        p.drawEllipse(QRectF(rect()));
        const qreal inner = kPicture * 0.45;
        cloudOff.paint(p, QRectF((kPicture - inner) / 2, (kPicture - inner) / 2, inner, inner), c.error);
    }
};

} // namespace

ListLoadFailureState::ListLoadFailureState(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListLoadFailureState"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new FailurePicture(this), 0, Qt::AlignHCenter);
    TXText::Style titleStyle;
    titleStyle.size = 20;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.themeColor = &QuorvixColors::textSecondary;
    titleStyle.maxLines = 2;
    title_ = new TXText(QString(), titleStyle, this);
    column->addWidget(title_);
    TXText::Style infoStyle;
    infoStyle.alignment = Qt::AlignCenter;
    infoStyle.themeColor = &QuorvixColors::textSecondary;
    infoStyle.maxLines = 5;
    info_ = new TXText(QString(), infoStyle, this);
    info_->setMaximumWidth(420);
    // Room for every line it may wrap to.
    info_->setMinimumHeight(5 * QFontMetrics(DesktopUI::font(infoStyle.size)).height() + 4);
    column->addWidget(info_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    retext();
}

void ListLoadFailureState::setFailure(const std::optional<AppError>& failure)
{
    failure_ = failure;
    retext();
}

QString ListLoadFailureState::titleText() const
{
    return title_->text();
}

QString ListLoadFailureState::infoText() const
{
    return info_->text();
}

void ListLoadFailureState::retext()
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    title_->setText(s.listCannotLoad());
    // The reason in the language shown now, then what happens next.
    QString why = failure_ ? ErrorHandlerBloC::getResponseError(*failure_).trimmed() : QString();
    if (!why.isEmpty() && !why.endsWith(QLatin1Char('.')) && !why.endsWith(QLatin1Char('!')) &&
        !why.endsWith(QLatin1Char('?')))
        why += QLatin1Char('.');
    // A refusal is not asked again: nothing is promised.
    if (failure_ && !ServiceReachability::passesWhenServiceAnswers(*failure_) && !why.isEmpty()) {
        info_->setText(why);
        return;
    }
    info_->setText(why.isEmpty() ? s.listLoadsWhenServiceAnswers()
                                 : why + QStringLiteral("\n") + s.listLoadsWhenServiceAnswers());
}

void ListLoadFailureState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) retext();
    QWidget::changeEvent(event);
}
