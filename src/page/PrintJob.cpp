/*
 * Checks the arguments before it reads any input, then reads, lays out and writes in turn, every
 * failure ending in the same code.
 */
#include "PrintJob.h"

#include "page/PrintedPages.h"
#include "platform/StandardInput.h"

#include <QFile>
#include <QUrl>
#include <unistd.h>

namespace kelmo {

int printJob(const QStringList &arguments)
{
    bool wide = false;
    bool high = false;
    const QSizeF sheet(arguments.value(2).toDouble(&wide), arguments.value(3).toDouble(&high));
    // A missing argument reads as an empty string, which fails the conversion; a zero or negative
    // side makes the sheet empty.
    if (arguments.size() != 5 || !wide || !high || sheet.isEmpty())
        return kPreparingNoPage;
    const std::optional<PreparedPage> page
        = readPreparedPage(platform::readStandardInput(kPageBounds.handedBackBytes));
    if (!page)
        return kPreparingNoPage;
    const PrintedPages printed = layOutForPrint(*page, sheet, QUrl(arguments.value(4)));
    QFile output;
    const bool written = output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
        && writePrintedPages(output, printed) && output.flush();
    // A page with nothing to print still gives 0, its header written with no sheets.
    return written ? 0 : kPreparingNoPage;
}

} // namespace kelmo
