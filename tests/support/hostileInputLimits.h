// Bounds for tests that feed the code hostile input: a scoped limit on the address space, so that
// a lost memory bound fails the test instead of exhausting the machine, and the CPU time of the
// calling thread, by which such a test bounds work where nothing else counts it.
#pragma once

#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>

// The address space this process has mapped now (VmSize), in bytes; 0 when it cannot be read.
inline rlim_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
}

// Lets the process map at most `headroom` bytes beyond what it has mapped when the limit is set;
// past that an allocation fails. Restores the old limit on destruction.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = addressSpaceInUse() + headroom;
        if (m_old.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_old.rlim_max)
            limit.rlim_cur = m_old.rlim_max;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    // False when the system refused the limit.
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

// CPU seconds the calling thread has used so far: unlike the wall clock, what a loaded machine
// does not stretch.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
