/*
 * Runs Pendrel.dll against a virtual card that this process serves over a named pipe. A global
 * test environment starts the server, puts the pipe's name in an environment variable, loads the
 * DLL and binds its entry points into one table; tests reach that table and the card through the
 * accessors. The accessors dereference the shared harness, so they may be used only between the
 * environment's SetUp and TearDown. The remaining helpers filter the card's journal, record and
 * close message boxes, and provide temporary files.
 */
#include "PendrelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <fw/Handles.h>

#include "CardServer.h"

namespace {

struct Harness {
    card::VirtualCard card{64};
    // The server keeps hold of the card, so the card is declared first and destroyed last.
    card::CCardServer server{card};
    std::string pipe;
    HMODULE module = nullptr;
    PendrelApi api{};
};

Harness* g_harness = nullptr;

template <typename T>
void Bind(T& entry, const char* name) {
    fw::BindProc(g_harness->module, entry, name);
}

// The module must be loaded before this runs. An entry point added to PendrelApi needs a line
// here, or it keeps the empty value that ReloadPendrel assigns.
void BindAll() {
    PendrelApi& a = g_harness->api;
    Bind(a.DownLoad, "DownLoad");
    Bind(a.UpLoad, "UpLoad");
    Bind(a.memWrite, "memWrite");
    Bind(a.memRead, "memRead");
    Bind(a.memGetMapAddress, "memGetMapAddress");
    Bind(a.GetMemMapAddress, "GetMemMapAddress");
    Bind(a.memSetMapAddress, "memSetMapAddress");
    Bind(a.SetMemMapAddress, "SetMemMapAddress");
    Bind(a.memAlloc, "memAlloc");
    Bind(a.memFree, "memFree");
    Bind(a.genControlRead, "genControlRead");
    Bind(a.bankLoad, "bankLoad");
    Bind(a.memLoadFirmware, "memLoadFirmware");
    Bind(a.mpuMessage, "mpuMessage");
    Bind(a.mpuMessageAc, "mpuMessageAc");
    Bind(a.WideEffect, "WideEffect");
    Bind(a.surroundSetVolume, "surroundSetVolume");
    Bind(a.Equalizer, "Equalizer");
    Bind(a.equalizerSetBand, "equalizerSetBand");
    Bind(a.waveSetMainVolume, "waveSetMainVolume");
    Bind(a.waveSetAuxVolume, "waveSetAuxVolume");
    Bind(a.waveSetPitch, "waveSetPitch");
    Bind(a.waveSetFilter, "waveSetFilter");
}

class PendrelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_harness = new Harness;
        // The process id keeps pipe names apart when several test programs run at once.
        g_harness->pipe = "\\\\.\\pipe\\quadrel-pendrel-tests-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(g_harness->server.Start(g_harness->pipe)) << GetLastError();
        ASSERT_TRUE(ReloadPendrel(g_harness->pipe)) << GetLastError();
    }
    // This also runs after a failed SetUp, when the module may still be null.
    void TearDown() override {
        if (g_harness->module)
            FreeLibrary(g_harness->module);
        g_harness->server.Stop();
        delete g_harness;
        g_harness = nullptr;
    }
};

// The variable exists only so that the registration runs during static initialization, before the
// tests start. GoogleTest owns the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PendrelEnvironment);

// A hook procedure gets no user pointer, so it finds the current watcher here. Only one watcher
// may exist at a time, because the destructor clears this.
CBoxWatcher* g_watcher = nullptr;

// Controls without text, such as the box's icon, are skipped. Returning TRUE keeps the enumeration
// going.
BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
    char className[32] = {}, text[512] = {};
    GetClassNameA(child, className, sizeof(className));
    if (lstrcmpiA(className, "Static") == 0 && GetWindowTextA(child, text, sizeof(text)) > 0)
        reinterpret_cast<std::vector<std::string>*>(param)->push_back(text);
    return TRUE;
}

} // namespace

card::VirtualCard& Card() { return g_harness->card; }
const PendrelApi& Api() { return g_harness->api; }
HMODULE PendrelModule() { return g_harness->module; }
const std::string& CardPipe() { return g_harness->pipe; }

// The table is emptied before loading, so a failed load leaves no pointers into the unloaded
// module. It is refilled in place, and references obtained earlier from Api() stay valid.
bool ReloadPendrel(const std::string& pipe) {
    if (g_harness->module)
        FreeLibrary(g_harness->module);
    g_harness->api = {};
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe.c_str());
    g_harness->module = LoadLibraryA("Pendrel.dll");
    if (g_harness->module)
        BindAll();
    return g_harness->module != nullptr;
}

std::vector<card::JournalEntry> RequestsOf(uint32_t code) {
    std::vector<card::JournalEntry> entries;
    // The entries are moved out, which relies on Journal() returning a copy: tests ask for the
    // same code twice and expect the same contents.
    for (card::JournalEntry& e : Card().Journal())
        if (e.code == code)
            entries.push_back(std::move(e));
    return entries;
}

// The hook covers the constructing thread only, so calls that may raise a box must be made from
// that thread.
CBoxWatcher::CBoxWatcher() : hook_(SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId())) {
    g_watcher = this;
}

CBoxWatcher::~CBoxWatcher() {
    UnhookWindowsHookEx(hook_);
    g_watcher = nullptr;
}

LRESULT CALLBACK CBoxWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && g_watcher) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[32] = {}, caption[256] = {};
        GetClassNameA(box, className, sizeof(className));
        auto& seen = g_watcher->seen_;
        // Wine reports activations of other processes' windows to this hook too.
        const bool ours = GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId();
        // "#32770" is the window class of dialogs, message boxes included. A box can be activated
        // more than once, so its handle is remembered and it is recorded only the first time.
        if (ours && lstrcmpA(className, "#32770") == 0 && std::find(seen.begin(), seen.end(), box) == seen.end()) {
            seen.push_back(box);
            GetWindowTextA(box, caption, sizeof(caption));
            std::vector<std::string> statics;
            EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&statics));
            g_watcher->captions.push_back(caption);
            // The message is the last static control with text.
            g_watcher->texts.push_back(statics.empty() ? std::string() : statics.back());
            // Posted and not sent, so the box handles its OK only once its own message loop is
            // running, after this hook has returned.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

CTempFile::CTempFile(const std::vector<uint8_t>& bytes) {
    char folder[MAX_PATH], name[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    // With 0 as the number, Windows picks a unique name and creates the file, which is then opened
    // again and overwritten.
    GetTempFileNameA(folder, "fw", 0, name);
    path_ = name;
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the DLL can read it.
    CloseHandle(file);
}

CTempFile::~CTempFile() {
    DeleteFileA(path_.c_str());
}
