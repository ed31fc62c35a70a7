// Product identity used by the version records and the about box.
#define QUADREL_COMPANY "Torvane Corporation"
#define QUADREL_PRODUCT "Quadrel Series"
#define QUADREL_LEGAL "Copyright (C) 2026 Torvane Corporation"
#define QUADREL_VERSION_BIN 1,0,0,0
#define QUADREL_VERSION_TEXT "1.0.0.0"
