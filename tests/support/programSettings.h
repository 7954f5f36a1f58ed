// The program's own settings for tests that read or write them: the organisation and
// application names the program gives itself, the native settings file in a test's folder.
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>

// Settings opened from here on are the program's, kept in `folder` (as
// "Quillon/Orbelant_V1.conf") instead of the user's configuration.
inline void keepProgramSettingsIn(const QString &folder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbelant_V1"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}
