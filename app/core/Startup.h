#pragma once

// What the wizard and velloran-scan both do before their own work: find the data folder and sweep it of
// what a process left behind, read the settings from it, and set the debug log up.

enum class StartUpRole
{
    // Holds the data folder's lock for the rest of its life: it works with the exchange files there.
    Wizard,
    // Works in a folder of its own; takes the lock only for the sweep, and only when no wizard holds it.
    Scan,
};

enum class StartUpResult
{
    Ready,
    // No data folder (NoDataFolderText says why): nothing was read or written, and the debug log writes
    // nowhere. No front end goes on with the program folder's or the working folder's files.
    NoDataFolder,
    // Another wizard of this user runs (kAlreadyRunningText); nothing was touched.
    AlreadyRunning,
};

// Takes the data folder (and, for the wizard, its lock), sweeps what ended processes left (temporary
// files, parameter files, scan work folders), points SettingsFile at "corvane.ini" there, loads AppSettings
// and sets the debug log's folder, switch and level from them.
StartUpResult StartUp(StartUpRole role);
