#pragma once

#include <QList>
#include <QWidget>

class SoftphoneParkChip;
class SoftphonePanelModel;
class TXText;

// The softphone's parked-calls section: its caption ("Parked calls", or
// how to park while a call is up) and one chip per park slot, two per row.
class SoftphoneParkSection : public QWidget {
    Q_OBJECT
public:
    explicit SoftphoneParkSection(SoftphonePanelModel* model, QWidget* parent = nullptr);
    void refresh();

    QString caption() const;
    const QList<SoftphoneParkChip*>& chips() const { return chips_; }

private:
    SoftphonePanelModel* model_;
    TXText* caption_;
    QList<SoftphoneParkChip*> chips_;
};
