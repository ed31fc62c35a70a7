/*
 * Opens a program's dialogs in six languages and collects a line for each text that needs more
 * room than it has. CheckEveryDialog keeps an SRun on its stack, points g_run at it and hooks its
 * own thread. The openers then create windows, and AfterMessage hands each dialog that has
 * finished WM_INITDIALOG to Measure, which files the misfits and the template seen in that SRun.
 * After the openers of a language, templates of the module that were not seen become problems too.
 * MeasureNow takes the same path by hand and does nothing unless a check is running.
 */
#include "TextFitCheck.h"

#include <fw/TextFit.h>

#include <set>
#include <utility>

#include "Lumora.h"

namespace text_fit {

namespace {

struct SLanguage {
    LANGID id;
    const char* name;
};
const SLanguage kLanguages[] = {{LANG_ID_ENGLISH_US, "English"}, {LANG_ID_GERMAN, "German"},
                                {LANG_ID_SPANISH, "Spanish"},    {LANG_ID_FRENCH, "French"},
                                {LANG_ID_ITALIAN, "Italian"},    {LANG_ID_DUTCH, "Dutch"}};

// What one check is collecting; the hook procedure reaches it here.
struct SRun {
    std::string program;
    HMODULE module = nullptr;
    const char* language = "";
    bool cancelOnceMeasured = false;
    // Emptied for each language, so a template has to be seen again in every one. The module is
    // part of the key because two modules can use the same template number.
    std::set<std::pair<HMODULE, UINT>> shown;
    // As a set it keeps one copy of a line when the same window is measured twice, and it puts the
    // result in sorted order.
    std::set<std::string> problems;
};
SRun* g_run = nullptr;

std::string ModuleName(HMODULE module) {
    char path[MAX_PATH] = {};
    // The length is 0 when the call fails, which makes the name empty.
    const DWORD length = GetModuleFileNameA(module, path, sizeof(path));
    const std::string full(path, length);
    const size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string WindowName(HWND window, const SRun& run) {
    HMODULE module = nullptr;
    const UINT templateId = fw::TemplateOf(window, &module);
    std::string name;
    if (templateId == 0)
        name = "window";
    else if (module == run.module)
        name = "dialog " + std::to_string(templateId);
    else
        name = ModuleName(module) + " dialog " + std::to_string(templateId);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof(caption));
    if (caption[0])
        name += std::string(" \"") + caption + "\"";
    return name;
}

// The dialog or page a control sits in, else the measured window.
HWND DialogOf(HWND control, HWND measured) {
    // For a control on a page inside a sheet the walk stops at the page, so the line names the
    // page's template and not that of the sheet around it.
    for (HWND window = GetParent(control); window && window != measured; window = GetParent(window))
        if (fw::TemplateOf(window))
            return window;
    return measured;
}

void Measure(HWND window, SRun& run) {
    HMODULE module = nullptr;
    // A window without a template is still measured below; it just counts for no template as
    // shown.
    if (const UINT templateId = fw::TemplateOf(window, &module))
        run.shown.insert({module, templateId});
    for (const fw::STextMisfit& misfit : fw::FindTextMisfits(window)) {
        const std::string where =
            run.program + ", " + run.language + ", " + WindowName(DialogOf(misfit.control, window), run) + ": ";
        // A height misfit reads "is 20 px tall, has 16 px", a width misfit "needs 120 px, has 100
        // px".
        const char* measure = misfit.height ? " is " : " needs ";
        const char* room = misfit.height ? " px tall, has " : " px, has ";
        run.problems.insert(where + misfit.kind + " " + std::to_string(misfit.controlId) + " \"" + misfit.text + "\"" +
                            measure + std::to_string(misfit.needed) + room + std::to_string(misfit.available) + " px");
    }
}

// A WH_CALLWNDPROCRET hook runs after the window procedure has returned, so the texts set during
// initialisation are already in place.
LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // Wine may show a thread's hook other threads' messages too: only this thread's dialogs count.
    if (code == HC_ACTION && g_run && sent->message == WM_INITDIALOG &&
        GetWindowThreadProcessId(sent->hwnd, nullptr) == GetCurrentThreadId()) {
        Measure(sent->hwnd, *g_run);
        // Child pages get no Cancel of their own. It is posted and not sent, so that the dialog
        // handles it in its message loop, after its creation is over.
        if (g_run->cancelOnceMeasured && !(GetWindowLongA(sent->hwnd, GWL_STYLE) & WS_CHILD))
            PostMessageA(sent->hwnd, WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK AddTemplate(HMODULE, LPCSTR, LPSTR name, LONG_PTR templates) {
    // A template named by a string has no number to look up in SRun::shown, so it is passed over.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::set<UINT>*>(templates)->insert(static_cast<UINT>(reinterpret_cast<UINT_PTR>(name)));
    return TRUE;
}

} // namespace

void MeasureNow(HWND window) {
    if (g_run)
        Measure(window, *g_run);
}

std::vector<std::string> CheckEveryDialog(const char* program, HMODULE module, const std::vector<SOpener>& openers) {
    std::set<UINT> templates;
    EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_DIALOG), AddTemplate, reinterpret_cast<LONG_PTR>(&templates));

    SRun run;
    run.program = program;
    run.module = module;
    // Kept to be put back at the end, since the loop leaves its last language set.
    const LANGID before = GetCurrentLangId();
    const UINT closeEveryBox = LUMORA_ANSWER_CLOSE;
    ScriptDialogAnswers(&closeEveryBox, 0);
    // Bound to the calling thread: an opener has to create its dialogs on this thread for them to
    // be measured.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
    g_run = &run;
    for (const SLanguage& language : kLanguages) {
        InitAppLanguageFrom(language.id);
        run.language = language.name;
        run.shown.clear();
        for (const SOpener& opener : openers) {
            run.cancelOnceMeasured = opener.cancelOnceMeasured;
            opener.open();
        }
        for (UINT id : templates)
            if (!run.shown.count({module, id}))
                run.problems.insert(run.program + ", " + language.name + ", dialog " + std::to_string(id) +
                                    ": no opener of the text-fit check showed it");
    }
    g_run = nullptr;
    // Without the hook no dialog is measured as it opens, so this line explains the "no opener"
    // lines that come with it.
    if (hook)
        UnhookWindowsHookEx(hook);
    else
        run.problems.insert(run.program + ": the window hook of the text-fit check could not be set");
    ScriptDialogAnswers(nullptr, 0);
    InitAppLanguageFrom(before);
    return std::vector<std::string>(run.problems.begin(), run.problems.end());
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace text_fit
