#include "AccessibilityCheck.h"
