#pragma once

#include "domain/models/call_report_extension_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The call report's table: a header, one line per extension (its
// "extension-name" and its calls, inbound and outbound counts) and the
// totals line. The three count columns are each `columnShare` of
// `columnBase` wide (the page's width). Without rows (no figures known) the
// totals read as unknown.
class CallReportTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 44;
    static constexpr qreal kColumnShare = 0.16;

    explicit CallReportTable(QWidget* parent = nullptr);

    void setRows(const std::optional<QList<CallReportExtensionModel>>& rows);
    void setHeader(const QStringList& header);
    void setColumnBase(int width);

    // The header, each row and the totals line, as four texts each.
    QList<QStringList> cells() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowCount() const { return rows_ ? int(rows_->size()) : 0; }
    int columnWidth() const;
    QStringList totalsLine() const;

    std::optional<QList<CallReportExtensionModel>> rows_;
    QStringList header_;
    int columnBase_ = 0;
};
