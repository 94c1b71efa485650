#include "ui/call_history/call_tabs_bar.h"

#include "ui/base/desktop/desktop_segmented_control.h"
#include "ui/call_history/tab_controller.h"

#include <QEvent>
#include <QHBoxLayout>

CallTabsBar::CallTabsBar(TabController* controller, std::vector<CallTabItem> tabs, std::function<void(int)> onChanged,
                         QWidget* parent)
    : QWidget(parent), controller_(controller), tabs_(std::move(tabs)), onChanged_(std::move(onChanged))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    if (controller_) {
        connect(controller_, &TabController::indexChanged, this, [this](int index) {
            if (segments_) segments_->setSelectedIndex(index);
        });
    }
}

QStringList CallTabsBar::labels() const
{
    QStringList out;
    for (const CallTabItem& tab : tabs_) out << (tab.label ? tab.label() : QString());
    return out;
}

void CallTabsBar::rebuild()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    if (segments_) {
        layout->removeWidget(segments_);
        segments_->deleteLater();
    }
    segments_ = new DesktopSegmentedControl(labels(), controller_ ? controller_->index() : 0,
                                            [this](int index) { select(index); }, this);
    layout->addStretch(1);
    layout->addWidget(segments_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    while (layout->count() > 3) delete layout->takeAt(0);
}

void CallTabsBar::select(int index)
{
    if (controller_ && index != controller_->index()) controller_->animateTo(index);
    if (onChanged_) onChanged_(index);
}

void CallTabsBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}
