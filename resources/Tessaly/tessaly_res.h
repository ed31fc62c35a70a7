// Resource identifiers of Tessaly.exe.
#pragma once

// Strings
#define IDS_APP_TITLE 32790
