// Starting a downloaded installer: the one place that hands a file to the operating system.
#pragma once

#include <QString>

#include <memory>

// What became of a request to start an installer.
struct InstallerStart {
    enum class Outcome {
        Started,     // the installer process is running
        Failed,      // the system refused; `errorCode` holds its error code
        Unsupported, // this platform has no way to run the installer; nothing was started
    };
    Outcome outcome = Outcome::Failed;
    // The system's error code (Windows: the last-error value) when the outcome is Failed.
    long errorCode = 0;
};

// Starts an installer file with command-line parameters. GUI thread only. `nativePath` is the
// file in the platform's own separators; `parameters` is one command-line text.
class InstallerLauncher
{
public:
    virtual ~InstallerLauncher();
    // Returns once the process has been started, or with the reason it was not.
    virtual InstallerStart start(const QString &nativePath, const QString &parameters) = 0;
};

// The platform's launcher. On Windows it opens the file through the shell, without waiting for
// the installer to end. Elsewhere the installers the update service delivers cannot run, so it
// never executes the file and answers Unsupported.
std::shared_ptr<InstallerLauncher> systemInstallerLauncher();
