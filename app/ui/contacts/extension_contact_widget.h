#pragma once

#include "domain/models/extension.h"
#include "ui/base/list_view/list_rows_model.h"

#include <QWidget>

#include <functional>

class RowListView;
class ExtensionRowDelegate;

// The domain's extensions: each row shows the description (the search
// text marked) and a call button, always shown; it calls `call` when one
// is given and does nothing otherwise.
class ExtensionContactWidget : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionContactWidget(std::function<void(const Extension&)> call, QWidget* parent = nullptr);

    void setExtensions(const QList<Extension>& extensions);
    void setSearch(const QString& search);
    void setCall(std::function<void(const Extension&)> call) { call_ = std::move(call); }
    RowListView* list() const { return list_; }

private:
    std::function<void(const Extension&)> call_;
    RowListView* list_ = nullptr;
    ListRowsModel<Extension>* model_ = nullptr;
    ExtensionRowDelegate* delegate_ = nullptr;
};
