#pragma once

#include <QWidget>

class BrandPanel;
class FormPanel;

// The frame of the sign-in page: from 880 pixels of width the brand panel
// (52 % of the width) on the left and the form panel on the right; below 880
// the form panel alone, in its compact form. It keeps the light theme and
// its own palette whatever the user's theme.
class DesktopLoginLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 880;
    static constexpr qreal kBrandShare = 0.52;

    explicit DesktopLoginLayout(QWidget* formContent, QWidget* parent = nullptr);

    BrandPanel* brandPanel() const { return brand_; }
    FormPanel* formPanel() const { return form_; }
    bool wide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    BrandPanel* brand_;
    FormPanel* form_;
};
