#pragma once

#include <QStringList>

namespace kelmo {

// kelmo-page print WIDTH HEIGHT BASE: lays out for print the page the standard input gives (as
// writePreparedPage writes it) on sheets whose printable part is WIDTH x HEIGHT points, its
// resources answered from the page alone against the base address, and writes the sheets
// (writePrintedPages) to the standard output. Answers how the program ends.
int printJob(const QStringList &arguments);

} // namespace kelmo
