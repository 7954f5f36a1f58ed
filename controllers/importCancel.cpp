// The cancel flag of the import running on each thread.
#include "importCancel.h"

namespace {
thread_local const std::atomic<bool> *t_flag = nullptr;
}

void ImportCancel::setFlag(const std::atomic<bool> *flag) { t_flag = flag; }

bool ImportCancel::requested() { return t_flag && t_flag->load(std::memory_order_relaxed); }
