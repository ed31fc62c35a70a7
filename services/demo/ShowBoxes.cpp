// Shows the shared boxes for a look at them, in the user's language:
//   lumora_show message ID STYLE TEXT   the message box of application ID
//   lumora_show about ID FLAGS          the about box (with this library's version record)
//   lumora_show register ID [keep]      registers ID with the driver, explaining a refusal;
//                                       keep leaves it registered
//   lumora_show ports                   the port test through the exclusion service
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "Lumora.h"

namespace {

UINT Number(int argc, char** argv, int index, UINT fallback) {
    return index < argc ? static_cast<UINT>(std::strtoul(argv[index], nullptr, 0)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    InitAppLanguage();
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "message") == 0)
        return CustomAfxMessageBox(Number(argc, argv, 2, 1), argc > 4 ? argv[4] : "Message", Number(argc, argv, 3, 0), 0);
    if (std::strcmp(what, "about") == 0) {
        SetHInstance(GetModuleHandleA("Lumora.dll"));
        return DisplayAboutBox(Number(argc, argv, 2, 1), Number(argc, argv, 3, 1)) ? 0 : 1;
    }
    if (std::strcmp(what, "register") == 0) {
        const UINT id = Number(argc, argv, 2, 1);
        const UINT answer = ApplicationProtectionRegister(id, 1);
        if (answer == 0xFFFF && !(argc > 3 && std::strcmp(argv[3], "keep") == 0))
            ApplicationProtectionUnregister(id, 0);
        return static_cast<int>(answer);
    }
    if (std::strcmp(what, "ports") == 0)
        return TestDSPPorts("Ardel 9407, Wave nb", "Ardel 9407, Wave Record", "", "", TRUE, nullptr, nullptr, 1) ? 0 : 1;
    return 2;
}
