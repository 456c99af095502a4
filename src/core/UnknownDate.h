#pragma once

#include <QDate>

namespace kelmo {

// The value that stands for a date nobody knows (shown as "Data desconeguda"): 1 January 1900. It
// is kept and edited like any date, but it is never written out as that date.
inline QDate unknownDate()
{
    return QDate(1900, 1, 1);
}

inline bool isUnknownDate(const QDate &date)
{
    return date == unknownDate();
}

} // namespace kelmo
