// The cancel flag of the import running on each thread.
#include "importCancel.h"

namespace {
thread_local const std::atomic<bool> *t_flag = nullptr;
thread_local bool t_stopped = false;
}

void ImportCancel::setFlag(const std::atomic<bool> *flag)
{
    t_flag = flag;
    // A stop noted under the previous flag must not be reported for the next import.
    t_stopped = false;
}

bool ImportCancel::requested()
{
    if (!t_flag || !t_flag->load(std::memory_order_relaxed))
        return false;
    // Remembered until takeStopped reads and clears it, even if the flag changes meanwhile.
    t_stopped = true;
    return true;
}

bool ImportCancel::takeStopped()
{
    const bool stopped = t_stopped;
    t_stopped = false;
    return stopped;
}
