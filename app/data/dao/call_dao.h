#pragma once

#include <QString>

// The call side's cache, as far as the configuration repository uses it.
class CallDao {
public:
    virtual ~CallDao() = default;

    // Counts one use of a contact (identifier or number) with the time of
    // the use; true. Throws DatabaseException.
    virtual bool registerContactAction(const QString& contactIdOrNumber) = 0;
};
