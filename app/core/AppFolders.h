#pragma once

// Where Velloran keeps its files: the data folder (settings, debug log, work files) with the reason a
// user reads when it cannot be had, the program's own folder, the PAD path as the helpers need it, and
// the sweep of temporary files a process left behind there.

#include <cstddef>
#include <string>

// Writes the data folder (ending in the separator) into a buffer of 260 characters, creating its two
// levels when missing (readable by the owner only). False, buffer untouched, when it cannot be had: a level
// that is a link, another user's or writable by others, a folder above them that others may change, or,
// once this process holds the lock of the data folder, a folder that is no longer the one locked.
bool GetDataFolder(char* buffer);
// Why the data folder cannot be had, for the user: "Velloran's data folder cannot be found or created.",
// the folder it should be (when the system names one) and what to do next. One line.
std::string NoDataFolderText();
// Writes the program's own folder, ending in the separator. False for a null buffer or when unknown.
bool GetProgramFolder(char* buffer);

// The PAD path made absolute against the current folder, where the user named it: the helpers run in the
// program folder. An empty path stays empty.
std::string AbsolutePadPath(const char* path);

// One wizard at a time per user: they would share the exchange files. The lock is a file of the data
// folder held open for the rest of the process's life (until UnlockDataFolder); the system lets it go when
// the process ends, also by a crash. Taking it again for the same folder keeps it.
enum class DataFolderLock
{
    Taken,
    // Another process holds it.
    Busy,
    Failed,
};
DataFolderLock LockDataFolder(const std::string& folder);
void UnlockDataFolder();
// What the second wizard says before it ends.
extern const char* const kAlreadyRunningText;

// Removes the parameter files of the helpers from the data folder `folder` (ending in the separator): each
// holds the CRM password while its helper runs, and a crash leaves it. Only while holding the lock, so that
// a running wizard's stay. Returns how many went.
std::size_t SweepParameterFiles(const std::string& folder);

// velloran-scan's own folder for the exchange files, owner-only, in the system's temporary folder; its name
// carries the process id, so that SweepStaleScanFolders knows whose it is.
bool CreateScanWorkFolder(std::string& folder);
// Removes the scan work folders, with everything in them, that processes no longer running left behind:
// they may hold a parameter file with the password. Only the user's own. Returns how many went.
std::size_t SweepStaleScanFolders();

// Removes from `folder` the temporary files our atomic writes left behind when a process ended in the
// middle of one (".<name>.<process id>.<count>.tmp"): they may hold a copy of the parameter file, with
// the password. The file of a process that still runs stays, since another Velloran or a helper may be
// writing it now. Returns how many went.
std::size_t SweepStaleTempFiles(const std::string& folder);
