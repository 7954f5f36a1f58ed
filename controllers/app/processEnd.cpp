// Ending the process at once when its shut-down cannot finish.
#include "processEnd.h"

#include <QSettings>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_shutdownExitCode{1};

} // namespace

void setShutdownExitCode(int code)
{
    g_shutdownExitCode.store(code);
}

int shutdownExitCode()
{
    return g_shutdownExitCode.load();
}

void endProcessNow()
{
    // Every settings object of the application shares one store in the process, so syncing a
    // fresh one writes what the settings bridge has not written yet.
    QSettings().sync();
    std::fflush(nullptr);
    std::_Exit(shutdownExitCode());
}
