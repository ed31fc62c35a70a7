// The host of Brisane.dll: messages through the toolkit's one message routine, progress
// sent to the caller's status window, texts from the program's string table.
#include <windows.h>

#include <Lumora.h>

#include "ToolkitMessage.h"
#include "object/ObjectHost.h"

namespace toolkit {

namespace {

class Win32Host : public ObjectHost {
public:
    void ShowMessage(const std::string& text) override {
        brisane::ShowToolkitMessage(text);
    }

    bool SendStatus(void* window, std::uint32_t message, const char* text, std::uint32_t param,
                    long& answer) override {
        const HWND target = static_cast<HWND>(window);
        if (!::IsWindow(target))
            return false;
        answer = static_cast<long>(
            ::SendMessageA(target, message, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(param)));
        return true;
    }

    std::string LoadText(unsigned id) override {
        char text[2048] = "";
        LoadStringTableW32(text, id);
        return text;
    }
};

} // namespace

ObjectHost& DefaultObjectHost() {
    static Win32Host host;
    return host;
}

} // namespace toolkit
