// Clocks and waits for tests that must hold on a busy machine: CPU clocks for bounding the work
// of a step (unlike the wall clock they stand still while the load keeps a thread waiting), and
// the bound on waiting for what must happen.
#pragma once

#include <pthread.h>
#include <time.h>

class CpuClock
{
public:
    // The clock of the calling thread; it may be read from any thread while that thread lives.
    static CpuClock thisThread()
    {
        clockid_t id = CLOCK_THREAD_CPUTIME_ID;
        if (pthread_getcpuclockid(pthread_self(), &id) != 0)
            id = CLOCK_THREAD_CPUTIME_ID;
        return CpuClock(id);
    }

    // All threads of this process together: for work that runs on threads the test does not
    // own, while the test's own threads only wait.
    static CpuClock process() { return CpuClock(CLOCK_PROCESS_CPUTIME_ID); }

    // Milliseconds of CPU time used since the thread or process started; -1 when the clock
    // cannot be read (the thread has ended).
    double nowMs() const
    {
        timespec t{};
        if (clock_gettime(m_id, &t) != 0)
            return -1.0;
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }

private:
    explicit CpuClock(clockid_t id) : m_id(id) {}
    clockid_t m_id;
};

// CPU time spent by one clock from construction on.
class CpuStopwatch
{
public:
    explicit CpuStopwatch(CpuClock clock = CpuClock::thisThread())
        : m_clock(clock), m_startMs(clock.nowMs())
    {
    }
    double elapsedMs() const { return m_clock.nowMs() - m_startMs; }
    double elapsedSeconds() const { return elapsedMs() / 1000.0; }

private:
    CpuClock m_clock;
    double m_startMs;
};

// CPU budgets in tests are set for the optimised build; the sanitizers make the same work this
// many times dearer.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kCpuBudgetScale = 15.0;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr double kCpuBudgetScale = 4.0;
#else
inline constexpr double kCpuBudgetScale = 1.0;
#endif

// How long a test waits for something that must happen (a save, a thread's end, a signal):
// long enough that only a fault, never the machine's load, runs it out. A wait for something
// that must not happen keeps a short bound of its own.
inline constexpr int kEventuallyMs = 60000;
