#pragma once

#include "domain/models/extension.h"
#include "ui/base/list_view/list_rows_model.h"

#include <QWidget>

#include <functional>

class RowListView;
class ExtensionRowDelegate;

// The domain's extensions: each row shows the description (the search
// text marked) over the extension's number, and a call button, always
// shown; it calls `call` when one is given and does nothing otherwise.
class ExtensionContactWidget : public QWidget {
    Q_OBJECT
public:
    // What a row shows: the name and, under it, the extension's number
    // ("Ext 1001"); an extension without a name (its description is its
    // number) shows the number once.
    struct RowTexts {
        QString title;
        QString subtitle;
        bool operator==(const RowTexts&) const = default;
    };
    static RowTexts rowTexts(const Extension& extension);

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
