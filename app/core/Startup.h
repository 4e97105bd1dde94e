#pragma once

// What the wizard and velloran-scan both do before their own work: find the data folder and sweep it of
// the temporary files a process left behind, read the settings from it, and set the debug log up.

// Points SettingsFile at "corvane.ini" in the data folder, loads AppSettings and sets the debug log's
// folder, switch and level from them. False when there is no data folder: the settings then come from
// the program folder's file and the debug log keeps its folder; each front end says so in its own way.
bool StartUp();
