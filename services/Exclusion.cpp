// Application exclusion service: registration with the installable driver that keeps the
// register of running programs, and the conflict dialog.
#include "Lumora.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <optional>
#include <string>

#include "LibraryDialog.h"
#include "ProductSettings.h"
#include "Resources.h"
#include "core/Applications.h"
#include "lumora_res.h"

namespace lumora {

namespace {

// DRV_USER opens the range left to drivers for their own messages, so these numbers must match the
// ones the driver handles.
constexpr UINT kRegisterMessage = DRV_USER + 1;
constexpr UINT kUnregisterMessage = DRV_USER + 2;
constexpr UINT kDriverNotOpened = 0xFFFD;

// Opens the driver named by "Driver Name", sends one message and closes it again.
// Empty when the driver could not be opened.
std::optional<UINT> AskDriver(UINT message, UINT id) {
    // The installable-driver call wants a wide name; the setting is an ANSI string.
    const std::string name = DriverName();
    // The conversion yields at most one wide unit per ANSI byte; the extra one is for the
    // terminator.
    std::wstring wide(name.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // The length counts the terminator: a six-letter name gives 7, an empty name 1 and a failed
    // conversion 0. The last two stop here.
    if (length <= 1)
        return std::nullopt;
    HDRVR driver = OpenDriver(wide.c_str(), nullptr, 0);
    if (!driver)
        return std::nullopt;
    const LRESULT answer = SendDriverMessage(driver, message, id, 0);
    CloseDriver(driver, 0, 0);
    // The answer is the low 16 bits only, so 0x12340003 becomes 3.
    return static_cast<UINT>(answer & 0xFFFF);
}

// Explains a refusal to the user. The modal result carries the decision: the driver's own answer
// for OK, kMayRun for Ignore or the close command.
class CConflictDialog : public CLibraryDialog {
public:
    CConflictDialog(UINT id, UINT refusal) : CLibraryDialog(IDD_CONFLICT), id_(id), refusal_(refusal) {}

private:
    BOOL OnInitBox() override {
        HMODULE library = LibraryModule();
        ::SetWindowTextA(Handle(), LoadText(library, IDS_APP_MANAGER).c_str());
        const TextLoader text = [library](unsigned id) { return LoadText(library, id); };
        ::SetDlgItemTextA(Handle(), IDC_CONFLICT_TEXT, ComposeExplanation(id_, text).c_str());
        ::SetDlgItemTextA(Handle(), IDOK, LoadText(library, IDS_OK).c_str());
        ::SetDlgItemTextA(Handle(), IDIGNORE, LoadText(library, IDS_IGNORE).c_str());
        if (!IgnoreAllowed(static_cast<uint16_t>(refusal_)))
            ::ShowWindow(Item(IDIGNORE), SW_HIDE);
        HWND animation = Item(IDC_CONFLICT_ANIMATION);
        // True only when the clip was both opened from this library's resources and started; -1,
        // -1 plays it to its last frame and repeats it until Stop.
        playing_ = ::SendMessageA(animation, ACM_OPENA, reinterpret_cast<WPARAM>(library),
                                reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_CONFLICT_ANIMATION))) &&
                   Animate_Play(animation, 0, -1, -1);
        SetForegroundWindow(Handle());
        return TRUE;
    }

    bool OnCommand(UINT id, UINT, HWND) override {
        switch (id) {
        case IDOK:
            Stop();
            EndDialog(refusal_);
            return true;
        case IDIGNORE:
        case IDCANCEL:  // the window's close command
            Stop();
            EndDialog(kMayRun);
            return true;
        default:
            return false;
        }
    }

    void Stop() {
        Animate_Stop(Item(IDC_CONFLICT_ANIMATION));
        playing_ = false;
    }

    void Describe(LUMORA_SHOWN_DIALOG& shown) const override { shown.animating = playing_; }

    UINT id_;
    UINT refusal_;
    bool playing_ = false;
};

} // namespace

} // namespace lumora

// Asks the driver whether program `id` may run. A driver that cannot be opened is reported in a
// message box even when `explain` is 0; that flag governs only the conflict dialog.
LUMORA_API UINT ApplicationProtectionRegister(UINT id, UINT explain) {
    using namespace lumora;
    try {
        if (ProtectionOff())
            return kMayRun;
        const std::optional<UINT> answer = AskDriver(kRegisterMessage, id);
        if (!answer) {
            // Told under the caller's own caption; the port ids have none, so they use the manager's.
            const UINT shownAs = FindApplication(id) ? id : kPortTestApplication;
            CustomAfxMessageBox(shownAs, LoadText(LibraryModule(), IDS_DRIVERS_NOT_LOADED), 0, 0);
            return kDriverNotOpened;
        }
        if (*answer == kMayRun || !explain)
            return *answer;
        // The animation control's window class must be registered before the dialog creates its
        // controls.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_ANIMATE_CLASS};
        InitCommonControlsEx(&controls);
        CConflictDialog dialog(id, *answer);
        const INT_PTR result = dialog.DoModal();
        // OK alone passes the refusal on. Ignore, the close command and a DoModal result of -1
        // come out as kMayRun; -1 can't equal an answer of 16 bits.
        return result == static_cast<INT_PTR>(*answer) ? *answer : kMayRun;
    } catch (...) {
        return kDriverNotOpened;
    }
}

LUMORA_API UINT ApplicationProtectionUnregister(UINT id, UINT) {
    using namespace lumora;
    try {
        if (ProtectionOff())
            return kMayRun;
        // Unlike registration, this shows no message when the driver cannot be opened and returns
        // 0.
        return AskDriver(kUnregisterMessage, id).value_or(0);
    } catch (...) {
        return 0;
    }
}
