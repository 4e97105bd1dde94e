#include "core/Startup.h"

#include "core/AppFolders.h"
#include "core/Settings.h"
#include "misc/CxDebugUtil.h"

#include <string>

StartUpResult StartUp(StartUpRole role)
{
    char folder[260] = "";
    if (!GetDataFolder(folder))
        return StartUpResult::NoDataFolder;
    const std::string settingsPath = std::string(folder) + kSettingsFileName;
    if (settingsPath.size() >= sizeof(folder))
        return StartUpResult::NoDataFolder;
    const DataFolderLock lock = LockDataFolder(folder);
    if (role == StartUpRole::Wizard && lock == DataFolderLock::Busy)
        return StartUpResult::AlreadyRunning;
    // The wizard cannot keep a second one off the exchange files without it.
    if (role == StartUpRole::Wizard && lock == DataFolderLock::Failed)
        return StartUpResult::NoDataFolder;

    // Before anything is written there: a leftover may hold the password of an earlier run. A parameter file
    // belongs to whoever holds the lock, so it goes only while we do.
    SweepStaleTempFiles(folder);
    if (lock == DataFolderLock::Taken)
        SweepParameterFiles(folder);
    if (role == StartUpRole::Scan && lock == DataFolderLock::Taken)
        UnlockDataFolder();
    SweepStaleScanFolders();

    SettingsFile.SetPath(settingsPath.c_str());
    DebugLog.SetFolder(folder);
    LoadSettings();
    DebugLog.SetEnabled(AppSettings.EnableDebug);
    DebugLog.SetLevel(AppSettings.LogLevel);
    return StartUpResult::Ready;
}
