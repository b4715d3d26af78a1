/*
 * Linear searches over the pending requests. find returns a pointer into the list, or null when no
 * row has that address; the pointer is good only until rows are added or removed.
 */
#include "requesttable.h"

RequestTable::Row *RequestTable::find(const QString &address)
{
    for (Row &row : m_rows) {
        if (row.address == address)
            return &row;
    }
    return nullptr;
}

bool RequestTable::holdsIdCode(const QString &idCode) const
{
    for (const Row &row : m_rows) {
        if (row.idCode == idCode)
            return true;
    }
    return false;
}
