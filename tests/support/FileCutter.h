#pragma once

#include <QByteArray>
#include <atomic>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmo::test {

// Another user's program that cuts a file to nothing over and over, as the owner of a database
// may do to its shared memory ("-shm") while another program reads it. It runs in a process of its
// own (a thread of this one would drop this process's locks on the file with each close), from the
// constructor until stop(), and at most kBound times.
class FileCutter {
public:
    static constexpr long kBound = 20'000'000;

    explicit FileCutter(const QByteArray &file)
        : m_file(file)
    {
        void *shared = ::mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        m_counts = new (shared) Counts;
        int stop[2];
        if (::pipe2(stop, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls from here on: the process was forked from one with threads.
            ::close(stop[1]);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            const char *name = m_file.constData();
            for (long i = 0; i < kBound; ++i) {
                char byte;
                if (::read(stop[0], &byte, 1) == 0)
                    break;
                const int fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                if (::ftruncate(fd, 0) == 0)
                    m_counts->cuts.fetch_add(1, std::memory_order_relaxed);
                ::close(fd);
            }
            ::_exit(0);
        }
        ::close(stop[0]);
        m_stop = stop[1];
    }
    ~FileCutter()
    {
        stop();
        if (m_counts)
            ::munmap(m_counts, sizeof(Counts));
    }
    FileCutter(const FileCutter &) = delete;
    FileCutter &operator=(const FileCutter &) = delete;

    // Stops the cutting and answers how many times the file was cut to nothing.
    long stop()
    {
        if (m_stop >= 0) {
            ::close(m_stop);
            m_stop = -1;
        }
        if (m_child > 0) {
            int status = 0;
            ::waitpid(m_child, &status, 0);
            m_child = -1;
        }
        return m_counts ? m_counts->cuts.load() : 0;
    }

private:
    struct Counts {
        std::atomic<long> cuts {0};
    };
    QByteArray m_file;
    Counts *m_counts = nullptr;
    pid_t m_child = -1;
    int m_stop = -1;
};

} // namespace kelmo::test
