// A scoped limit on the size of files this process may write, for tests of failed writes.
#pragma once

#include <csignal>
#include <sys/resource.h>

// Limits the size of files this process may write, so writes fail even for root, where
// permission bits stop nothing. Restores the old limit on destruction.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};
