#pragma once

#include <QByteArray>
#include <cerrno>
#include <unistd.h>

namespace kelmo::platform {

// What the standard input gives, read no further than a little past `bound`: the helper programs read
// what the program hands them this way, and refuse what passes the bound by its size.
inline QByteArray readStandardInput(qint64 bound)
{
    QByteArray bytes;
    char buffer[1 << 16];
    while (bytes.size() <= bound) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

} // namespace kelmo::platform
