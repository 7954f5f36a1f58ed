// A scoped limit on the address space of this process, for tests that feed hostile input: a
// bound of the code under test that went missing makes an allocation fail in the test, instead
// of the test growing until the machine runs out of memory.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <sys/resource.h>

// Lowers the soft address-space limit of the whole process to `bytes` (never raises it), and
// restores the old one on destruction. An allocation past it fails: operator new throws
// std::bad_alloc, which fails the running test, and code that does not check its allocations
// (parts of Qt's) crashes the test program; either way the test fails at the limit. Sanitizer
// builds reserve terabytes of shadow memory at start, so there the limit is not set at all.
class AddressSpaceLimit
{
public:
    static constexpr std::size_t kHostileInputBytes = std::size_t(2) << 30;

    explicit AddressSpaceLimit(std::size_t bytes = kHostileInputBytes)
    {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        if (getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        rlimit limit = m_old;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= bytes)
            return;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_AS, &limit) == 0;
#else
        (void)bytes;
#endif
    }
    // A limit `headroom` bytes above the address space the process holds now, for a test whose
    // process has already taken much (threads, a Qt application) before the hostile case.
    static AddressSpaceLimit above(std::size_t headroom) { return AddressSpaceLimit(inUse() + headroom); }

    // The address space this process holds now, in bytes; 0 where it cannot be read.
    static std::size_t inUse()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0)
                return std::size_t(std::stoull(line.substr(7))) * 1024;
        }
        return 0;
    }

    ~AddressSpaceLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_old);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    // False in sanitizer builds and where a lower limit was already in force.
    bool active() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};
