/*
 * Drives the bank manager's windows on the test's own thread and reads the results back from
 * lists, dialogs and the virtual card. Modal dialogs block the caller, so a thread timer answers
 * them from inside their own message loop, using two file-level variables that serve one call at a
 * time. The panel fixture points the settings at keys of the test's own before a panel is opened,
 * and closes the panel before it deletes them.
 */
#include "PanelFixture.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Lumora.h"
#include "cardmodel/BankSlots.h"
#include "cardmodel/MidiMap.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace tessaly_test {

namespace {

// Registered during static initialization, because GoogleTest must know its environments before
// the tests run. GoogleTest owns the object, so nothing here deletes it.
quadrel_test::CProgramTestCard* const g_environment = static_cast<quadrel_test::CProgramTestCard*>(
    ::testing::AddGlobalTestEnvironment(new quadrel_test::CProgramTestCard("quadrel-tessaly-tests-")));

} // namespace

card::VirtualCard& Card() { return g_environment->Card(); }

std::string TempFolder() {
    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    return folder;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> BoxTexts() { return quadrel_test::SharedBoxTexts(); }

void ResetBoxes() { quadrel_test::ScriptSharedBoxes(); }

void AnswerMessageBoxes(const std::vector<UINT>& answers) {
    ScriptDialogAnswers(answers.data(), static_cast<UINT>(answers.size()));
}

void PumpMessages() {
    MSG message;
    // PeekMessage does not wait, so the loop ends once the queue is empty; messages posted by a
    // handler on the way are handled too.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {

// A timer callback has no parameter for caller data, so the function to ask is kept here. It
// points at the caller's object and is null outside AnswerWhileShown.
const std::function<bool(HWND)>* g_answer = nullptr;
bool g_answered = false;

BOOL CALLBACK OfferWindow(HWND window, LPARAM) {
    g_answered = (*g_answer)(window);
    // FALSE ends the enumeration, so no further window is offered once one has been acted on.
    return g_answered ? FALSE : TRUE;
}

void CALLBACK OnAnswerTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    // KillTimer leaves a WM_TIMER that is already queued, so a late tick may still arrive when
    // there is nothing left to ask.
    if (g_answered || !g_answer)
        return;
    // Answering may run a nested loop in which this timer fires again.
    EnumThreadWindows(GetCurrentThreadId(), OfferWindow, 0);
    if (g_answered)
        KillTimer(nullptr, timer);
}

} // namespace

bool AnswerWhileShown(const std::function<bool(HWND window)>& answer, const std::function<void()>& open) {
    g_answer = &answer;
    g_answered = false;
    // A timer without a window reaches its callback only when this thread dispatches messages, so
    // `open` has to run a message loop for `answer` to be called.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, OnAnswerTimer);
    open();
    KillTimer(nullptr, timer);
    g_answer = nullptr;
    return g_answered;
}

PriorityAnswer AnswerPriority(int choose, const std::function<void()>& open) {
    PriorityAnswer answer;
    answer.choose = choose;
    answer.seen = AnswerWhileShown(
        [&](HWND window) {
            char caption[64] = {};
            GetWindowTextA(window, caption, sizeof(caption));
            // Other windows of the thread, such as the dialog's owner, are offered too; false
            // passes on to the next one. If the dialog never appears, `entries` and `preset` stay
            // -1 and `seen` is false.
            if (std::string(caption) != "Change Priority")
                return false;
            const HWND combo = GetDlgItem(window, IDC_COMBO_PRIORITY);
            answer.entries = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
            // Read before the selection below replaces it.
            answer.preset = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(choose), 0);
            // CB_SETCURSEL does not notify the parent, so the change a user's pick would report is
            // sent by hand.
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_COMBO_PRIORITY, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
            return true;
        },
        open);
    return answer;
}

PriorityAnswer ChangePriority(tessaly::CMemoryManager& page, int row, int choose) {
    fw::CListView(page.GetDlgItem(IDC_LIST_BANKS)).SelectItem(row);
    return AnswerPriority(choose, [&] { page.SendMessage(WM_COMMAND, ID_BANK_PRIORITY, 0); });
}

CTestFolder::CTestFolder(const std::string& name) {
    path_ = TempFolder() + name + "-" + Suffix() + "\\";
    std::error_code ignored;
    // Clears what an earlier run may have left. The error code keeps a failed removal from
    // throwing, whereas create_directories below does throw on failure.
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
}

CTestFolder::~CTestFolder() {
    // An exception leaving a destructor would end the test program, so a failed removal is
    // ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ListRows(const fw::CListView& list, int column) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i, column));
    return rows;
}

void ClickRow(const fw::CWindow& owner, int id, int row) {
    const fw::CListView list(owner.GetDlgItem(id));
    list.SelectItem(row);
    // Selecting a row by code sends no NM_CLICK, so the notification is built here. SendMessage
    // returns only after the owner has handled it, so the local struct lives long enough.
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = list.GetSafeHwnd();
    click.hdr.idFrom = static_cast<UINT_PTR>(id);
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    owner.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&click));
}

// Lays out a DROPFILES header followed by the paths, each ended by a null, and one more null to
// end the list: "a" and "bc" become a, 0, b, c, 0, 0. GHND zeroes the block, which leaves fWide at
// 0 and marks the paths as ANSI.
HGLOBAL DropOf(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths)
        list += path + '\0';
    list += '\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return memory;
}

// Follows the card's memory map to the MIDI map, parses that table and keeps the instrument
// records of one slot. A failed read, search or parse gives an empty set, which looks the same as
// a slot without programs.
std::set<std::pair<int, int>> CardPrograms(unsigned slot) {
    std::vector<uint16_t> words(cardmodel::kMapWords);
    const uint32_t mapAddress = Card().MapAddress();
    std::set<std::pair<int, int>> programs;
    if (!Card().ReadWords(mapAddress, cardmodel::kMapWords, words.data()))
        return programs;
    cardmodel::MidiMapPlace place;
    if (!cardmodel::LocateMidiMap(cardmodel::MemoryMap::FromWords(words.data()), mapAddress, place))
        return programs;
    std::vector<uint16_t> table(place.words);
    cardmodel::MidiMapLists lists;
    if (!Card().ReadWords(place.address, place.words, table.data()) ||
        !cardmodel::ParseMidiMap(table.data(), table.size(), place.address, lists))
        return programs;
    for (const cardmodel::MidiRecord& r : lists.instruments)
        if (cardmodel::SlotOf(r) == slot)
            programs.insert({r.key, r.variation});
    return programs;
}

void CPanelTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::string("SOFTWARE\\Quadrel Tests\\Tessaly\\") + info->name() + "-" + Suffix();
    SetRegRootLocation(root_.c_str());
    // A sibling of the root key and not a subkey, so TearDown has to delete it separately.
    productKey_ = root_ + "-product";
    SetProductKeyForTests(productKey_.c_str());
    WriteRegPrivateProfileDWORD(nullptr, "No Protection", 1, productKey_.c_str());
    Card().Reset();
    ResetBoxes();
}

void CPanelTest::TearDown() {
    // Closing runs the pages' handlers, so it comes while the test's settings keys are still in
    // place.
    ClosePanel();
    ScriptDialogAnswers(nullptr, 0);
    SetProductKeyForTests(nullptr);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, root_.c_str());
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, productKey_.c_str());
}

// A failed ASSERT leaves only this method; the calling test goes on unless it checks for a fatal
// failure itself.
void CPanelTest::OpenPanel() {
    ASSERT_TRUE(dsp_.Load("Pendrel.dll", tessaly::RegistryReader()));
    panel_ = std::make_unique<tessaly::CMainPanel>(dsp_, "Tessaly test " + Suffix());
    ASSERT_TRUE(panel_->Create());
    ASSERT_TRUE(panel_->Downloader().IsWindow());
}

void CPanelTest::ClosePanel() {
    // Does nothing when no panel is open, so a test may close the panel itself before TearDown
    // does.
    if (panel_ && panel_->IsWindow())
        DestroyWindow(panel_->GetSafeHwnd());
    panel_.reset();
}

} // namespace tessaly_test
