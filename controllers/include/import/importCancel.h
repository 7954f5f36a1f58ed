// Cancelling an import inside a file: the thread that imports names its cancel flag, and the
// readers' long loops ask it, so that Cancel and closing the program need not wait for a
// drawing that takes long to the end.
#pragma once

#include <atomic>

namespace ImportCancel {

// Makes `flag` the cancel flag of the imports that run on the calling thread; null for none.
// Clears the thread's stop mark.
void setFlag(const std::atomic<bool> *flag);

// True when the calling thread has a cancel flag and it is raised. A reader that is answered
// true gives up the file it reads, and the thread's stop mark is set: what that file gave is
// only part of the drawing.
bool requested();

// True when `requested` answered true on the calling thread since the flag was set or since
// the last call; clears the mark. Asked after each file: a file whose reading never saw the
// flag was read whole, even when the flag was raised meanwhile.
bool takeStopped();

// The cancel check of a loop over many cheap items (XML tokens, path commands, elements): asks
// `requested` on every 1024th call only, and once answered true stays true.
class Checkpoint
{
public:
    bool stop()
    {
        if (!m_stopped && (++m_calls & (kStride - 1)) == 0)
            m_stopped = requested();
        return m_stopped;
    }

private:
    static constexpr unsigned kStride = 1024;
    unsigned m_calls = 0;
    bool m_stopped = false;
};

} // namespace ImportCancel
