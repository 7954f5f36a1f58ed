// Where the job catalogue and the job files live.
#pragma once

#include <QString>

// The data folder, which need not exist yet: next to the AppImage when the program runs from
// one, else a portable folder beside the executable when that exists, else the per-user
// configuration folder of the application. Needs the application identity.
QString resolveDataFolder();
