#pragma once

// Only for the files that have not moved to the headers of their own job yet: Settings.h, AppFolders.h
// and Base64.h. New code includes those; this goes once nothing includes it.

#include "core/AppFolders.h"
#include "core/Base64.h"
#include "core/Settings.h"
