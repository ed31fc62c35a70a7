// The system and standard headers most of the suite's sources include, compiled once per
// build for the libraries and programs (CMakeLists.txt).
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
