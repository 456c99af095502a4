#include "PrintJob.h"

#include "exchange/PreparedPage.h"

#include <QFile>
#include <QUrl>
#include <cerrno>
#include <unistd.h>

namespace kelmo {

namespace {

// The page given, read no further than a page handed back may be.
QByteArray readPage()
{
    QByteArray bytes;
    char buffer[1 << 16];
    while (bytes.size() <= kPageBounds.handedBackBytes) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

} // namespace

int printJob(const QStringList &arguments)
{
    bool wide = false;
    bool high = false;
    const QSizeF sheet(arguments.value(2).toDouble(&wide), arguments.value(3).toDouble(&high));
    if (arguments.size() != 5 || !wide || !high || sheet.isEmpty())
        return kPreparingNoPage;
    const std::optional<PreparedPage> page = readPreparedPage(readPage());
    if (!page)
        return kPreparingNoPage;
    const PrintedPages printed = layOutForPrint(*page, sheet, QUrl(arguments.value(4)));
    QFile output;
    const bool written = output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
        && writePrintedPages(output, printed) && output.flush();
    return written ? 0 : kPreparingNoPage;
}

} // namespace kelmo
