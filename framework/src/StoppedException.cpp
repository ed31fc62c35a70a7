// Kept apart from the window code, so that a module using only the worker thread does
// not link the framework's windows.
#include <exception>
#include <string>

#include "Internal.h"

namespace fw::detail {

void ReportStoppedException(const char* where) noexcept {
    try {
        std::string text = "fw: exception stopped at a ";
        text += where;
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                text += ": ";
                text += error.what();
            } catch (...) {
            }
        }
        text += "\n";
        ::OutputDebugStringA(text.c_str());
    } catch (...) {
        ::OutputDebugStringA("fw: exception stopped at a Win32 boundary\n");
    }
}

} // namespace fw::detail
