// A reader that lies, standing in for kelmo-source: it answers the program as KELMO_LIE says, whatever
// it was asked.
//   made      tells each file of KELMO_LIE_FILES (paths parted by newlines) as made beside the source,
//             then names one table
//   flood     tells files made beside the source without end
//   stalled   tells the same progress without end
//   silent    says nothing and waits
//   processor ends as a reader that spent its processor time ends
#include "platform/SourceReader.h"
#include "platform/StandardInput.h"

#include <QFile>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelmo::platform;

int main()
{
    readStandardInput(qint64(4) << 20);
    QFile out;
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray lie = qgetenv("KELMO_LIE");
    SourceAnswer answer;
    if (lie == "made") {
        for (const QByteArray &path : qgetenv("KELMO_LIE_FILES").split('\n')) {
            struct stat info = {};
            ::lstat(path.constData(), &info);
            answer.kind = SourceAnswer::Kind::Made;
            answer.made = {path, {info.st_dev, info.st_ino}};
            writeSourceAnswer(out, answer);
        }
        answer.kind = SourceAnswer::Kind::Tables;
        answer.tables = QStringList {QStringLiteral("T")};
        writeSourceAnswer(out, answer);
        return 0;
    }
    if (lie == "flood" || lie == "stalled") {
        answer.kind = lie == "flood" ? SourceAnswer::Kind::Made : SourceAnswer::Kind::Progress;
        answer.made.path = QByteArray(200, 'x');
        answer.copied = 1;
        while (writeSourceAnswer(out, answer)) {
            if (lie == "stalled")
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 1;
    }
    if (lie == "processor")
        std::raise(SIGXCPU);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 1;
}
