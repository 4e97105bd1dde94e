#pragma once

// Where Velloran keeps its files: the data folder (settings, debug log, work files) with the reason a
// user reads when it cannot be had, the program's own folder, the PAD path as the helpers need it, and
// the sweep of temporary files a process left behind there.

#include <cstddef>
#include <string>

// Writes the data folder (ending in the separator) into a buffer of 260 characters, creating its two
// levels when missing (readable by the owner only). False, buffer untouched, when it cannot be had.
bool GetDataFolder(char* buffer);
// Why the data folder cannot be had, for the user: "Velloran's data folder cannot be found or created.",
// the folder it should be (when the system names one) and what to do next. One line.
std::string NoDataFolderText();
// Writes the program's own folder, ending in the separator. False for a null buffer or when unknown.
bool GetProgramFolder(char* buffer);

// The PAD path made absolute against the current folder, where the user named it: the helpers run in the
// program folder. An empty path stays empty.
std::string AbsolutePadPath(const char* path);

// Removes from `folder` the temporary files our atomic writes left behind when a process ended in the
// middle of one (".<name>.<process id>.<count>.tmp"): they may hold a copy of the parameter file, with
// the password. The file of a process that still runs stays, since another Velloran or a helper may be
// writing it now. Returns how many went.
std::size_t SweepStaleTempFiles(const std::string& folder);
