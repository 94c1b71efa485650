#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class DesktopSegmentedControl;
class TabController;

// One tab of a CallTabsBar: the text it shows, read when shown (so a
// language change reaches it).
struct CallTabItem {
    std::function<QString()> label;
};

// The segmented tab switch of the calls page, also used by the fax and
// billing pages: 44 high, the segments centred. Choosing a segment moves
// the controller (unless it is selected already) and then calls
// `onChanged`, also for the segment already selected. A change made
// elsewhere on the controller moves the selection too.
class CallTabsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    CallTabsBar(TabController* controller, std::vector<CallTabItem> tabs,
                std::function<void(int)> onChanged = nullptr, QWidget* parent = nullptr);

    void select(int index);
    DesktopSegmentedControl* segments() const { return segments_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QStringList labels() const;
    void rebuild();

    QPointer<TabController> controller_;
    std::vector<CallTabItem> tabs_;
    std::function<void(int)> onChanged_;
    DesktopSegmentedControl* segments_ = nullptr;
};
