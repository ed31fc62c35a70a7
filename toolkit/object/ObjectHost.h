// What the bank description object needs from the platform it runs on: a way to show
// a message to the user, a way to ask the caller's status window and the program's
// texts (the file replacement is format/FilePlace.h). The Windows library answers with the shared message
// box and window messages; the native build has no windows.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

class ObjectHost {
public:
    virtual ~ObjectHost() = default;

    // Shows one toolkit message to the user.
    virtual void ShowMessage(const std::string& text) = 0;

    // Sends `message` to `window` with the address of `text` and `param`; false, with
    // nothing sent, when the window does not exist.
    virtual bool SendStatus(void* window, std::uint32_t message, const char* text, std::uint32_t param,
                            long& answer) = 0;

    // Text `id` of the program's string table in the current language; "" when missing.
    virtual std::string LoadText(unsigned id) = 0;
};

// The platform's host: the shared message box and real windows in the Windows build,
// the standard error stream and no windows in the native one.
ObjectHost& DefaultObjectHost();

} // namespace toolkit
