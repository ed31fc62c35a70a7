// Resource identifiers of Ravelo.exe.
#pragma once

// Strings
#define IDS_APP_TITLE 32791
