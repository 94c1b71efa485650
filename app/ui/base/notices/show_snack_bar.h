#pragma once

#include "ui/base/notices/snack_bar_view.h"

#include <QPointer>
#include <QString>

// Shows `message` as the error snackbar of the window holding `context`,
// replacing the one it shows. Null (nothing shown) for an empty message or
// without a window.
QPointer<SnackBarView> showSnackBar(const QString& message, QWidget* context);
