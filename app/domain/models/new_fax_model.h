#pragma once

#include <QString>
#include <QStringList>

// A fax to send, filled in by the new-fax screen.
struct NewFaxModel {
    QString faxDestination;
    QString recipientName;
    QString faxCallerIdNumber;  // the sending line
    QString notes;
    QStringList files;  // local paths of the documents, in sending order
};
