#pragma once

#include <QDateTime>
#include <QString>

// One transfer target of an account, as ranked by the transfer picker.
struct TransferUsage {
    QString target;
    QString label;
    bool is_extension = false;
    int count = 0;
    QDateTime last_used;  // local time
};
