#include "core/Startup.h"

#include "core/AppFolders.h"
#include "core/Settings.h"
#include "misc/CxDebugUtil.h"

#include <string>

bool StartUp()
{
    char folder[260] = "";
    const bool haveFolder = GetDataFolder(folder);
    if (haveFolder) {
        // Before anything is written there: a leftover may hold the password of an earlier run.
        SweepStaleTempFiles(folder);
        const std::string settingsPath = std::string(folder) + kSettingsFileName;
        // A path without room stays on the program folder's file, as when there is no data folder.
        if (settingsPath.size() < sizeof(folder))
            SettingsFile.SetPath(settingsPath.c_str());
        DebugLog.SetFolder(folder);
    }
    LoadSettings();
    DebugLog.SetEnabled(AppSettings.EnableDebug);
    DebugLog.SetLevel(AppSettings.LogLevel);
    return haveFolder;
}
