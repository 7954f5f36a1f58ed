// The platform's way of starting a downloaded installer.
#include "installerLauncher.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>

#include <string>
#endif

InstallerLauncher::~InstallerLauncher() = default;

namespace {

#ifdef Q_OS_WIN

class ShellInstallerLauncher final : public InstallerLauncher
{
public:
    InstallerStart start(const QString &nativePath, const QString &parameters) override
    {
        const std::wstring file = nativePath.toStdWString();
        const std::wstring args = parameters.toStdWString();
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        // The call returns only once the shell has handed the file over, so the program can
        // quit right after it.
        info.fMask = SEE_MASK_NOASYNC;
        info.hwnd = nullptr;
        info.lpVerb = L"open";
        info.lpFile = file.c_str();
        info.lpParameters = args.c_str();
        info.lpDirectory = nullptr;
        info.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExW(&info))
            return {InstallerStart::Outcome::Started, 0};
        return {InstallerStart::Outcome::Failed, long(GetLastError())};
    }
};

#else

// The update service delivers Windows installers only. Handing such a file to a shell or an
// interpreter here would run whatever the download holds, so this launcher never touches it.
class UnsupportedInstallerLauncher final : public InstallerLauncher
{
public:
    InstallerStart start(const QString &, const QString &) override
    {
        return {InstallerStart::Outcome::Unsupported, 0};
    }
};

#endif

} // namespace

std::shared_ptr<InstallerLauncher> systemInstallerLauncher()
{
#ifdef Q_OS_WIN
    return std::make_shared<ShellInstallerLauncher>();
#else
    return std::make_shared<UnsupportedInstallerLauncher>();
#endif
}
