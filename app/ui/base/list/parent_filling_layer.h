#pragma once

#include <QWidget>

// A layer laid over its parent: it keeps the parent's whole area and stays
// above the parent's other children while it is shown.
class ParentFillingLayer : public QWidget {
    Q_OBJECT
public:
    explicit ParentFillingLayer(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill();
};
