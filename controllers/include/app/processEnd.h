// Ending the process at once when its shut-down cannot finish, with the exit code it was going
// to return.
#pragma once

// The exit code the process returns when its shut-down has to be cut short. Start-up records
// the code it is about to return once its event loop or the regression mode has ended; until
// then it is 1. GUI thread.
void setShutdownExitCode(int code);
int shutdownExitCode();

// Writes pending changes of the settings store and flushes the standard streams, then ends the
// process with shutdownExitCode() without running destructors or exit handlers and without
// waiting for other threads. For shut-down only, once every data file is complete: the job store
// writes each file through a save file committed whole, so none is left half written; the
// instance lock stays behind, and the next start takes it over because its owner is gone.
[[noreturn]] void endProcessNow();
