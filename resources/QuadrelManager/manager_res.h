// Resource identifiers of QuadrelManager.exe.
#pragma once

// Strings
#define IDS_APP_TITLE 2
