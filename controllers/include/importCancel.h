// Cancelling an import inside a file: the thread that imports names its cancel flag, and the
// readers' long loops ask it, so that Cancel and closing the program need not wait for a
// drawing that takes long to the end.
#pragma once

#include <atomic>

namespace ImportCancel {

// Makes `flag` the cancel flag of the imports that run on the calling thread; null for none.
void setFlag(const std::atomic<bool> *flag);

// True when the calling thread has a cancel flag and it is raised.
bool requested();

} // namespace ImportCancel
