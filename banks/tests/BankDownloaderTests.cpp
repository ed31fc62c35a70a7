// The Bank Downloader page, its dialogs and the main panel, in-process with real
// windows, against a virtual card served on a thread; message boxes answered by script.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <shlobj.h>

#include <fw/FileDialogScript.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "dls/tests/DlsBuilder.h"
#include "BankManagerApp.h"
#include "CardServer.h"
#include "LoadDialogs.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "Messages.h"
#include "Texts.h"
#include "tessaly_res.h"
#include "PanelFixture.h"
#include "TestCard.h"

namespace {

using namespace tessaly_test;

// Shared base of the tests below. Each test calls OpenPanel() itself, which leaves room to write
// settings or reset the card before the panel exists, and then works through panel_.
class BankManager : public CPanelTest {
protected:
    // The view is looked up again at each call, because tests drop and reopen the panel and a
    // stored view would refer to a window that is gone.
    fw::CListView Slots() { return fw::CListView(panel_->Downloader().GetDlgItem(IDC_LIST_BANKS)); }
};

TEST_F(BankManager, RefusedLoadEndsDialog188WithOkAndASlotAbove7) {
    OpenPanel();
    const std::string bank = TempFolder() + "refused-" + Suffix() + ".94b";
    // Four bytes are far too short for a bank, so the file can be opened but its content is
    // refused.
    WriteFile(bank, {1, 2, 3, 4});
    ResetBoxes();
    const int slot = panel_->Downloader().LoadBankFile(bank);
    // Card slots run from 0 to 7, so an answer above 7 names no slot and marks the refusal.
    EXPECT_GT(slot, 7);
    const auto texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Can't download " + bank + " soundbank...");
    DeleteFileA(bank.c_str());
}

// In the expected calls each 1, 2 pair is one bracketed access. With "Yes" there are two pairs,
// the load and the refresh after it; with "No" the load's pair is missing and the refresh's
// remains.
TEST_F(BankManager, GuardedLoadNotifiesTheExplorerUnlessSwitchedOff) {
    // The load is bracketed only while its guard is on; the refresh that follows the
    // dialog reads the card through the guarded bankGetCaps either way.
    struct Case {
        const char* value;
        std::vector<int> calls;
    };
    for (const Case& c : {Case{"Yes", {1, 2, 1, 2}}, Case{"No", {1, 2}}}) {
        // The value is stored before the panel is created, and the panel is dropped at the end of
        // the round, so each case runs with its own setting.
        WriteRegPrivateProfileString("APIs Protection", "Bank Load API", c.value, nullptr);
        OpenPanel();
        // Going to the explorer page and back creates its window, which has to exist to receive
        // the notifications; the assertion below confirms it.
        panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
        panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
        ASSERT_TRUE(panel_->Explorer().IsWindow());
        // The memory view's own guarded reads of the page changes come first.
        PumpMessages();
        // Calls recorded so far are skipped by their count, so the comparison sees just what the
        // load adds.
        const size_t before = panel_->Explorer().DspCalls().size();
        // The file does not exist, so the load fails. The closing notification is expected all the
        // same, or the explorer would be left waiting inside a bracket.
        panel_->Downloader().LoadBankFile("c:\\nothing-" + Suffix() + ".94b");
        const auto& calls = panel_->Explorer().DspCalls();
        EXPECT_EQ(std::vector<int>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()), c.calls)
            << c.value;
        panel_.reset();
    }
}

TEST_F(BankManager, MissingCapabilitiesLeaveThePageEmpty) {
    OpenPanel();
    ASSERT_EQ(Slots().GetItemCount(), 8);
    // The library tries a block read 10 times before it gives up (Pendrel.h).
    constexpr uint32_t kLibraryBlockTries = 10;
    // Failing exactly as many requests as the library tries makes one whole read fail and leaves
    // none over for the second Refresh() further down.
    Card().FailNext(cardmodel::kRequestReadBlock, kLibraryBlockTries, 0);
    ResetBoxes();
    panel_->Downloader().Refresh();
    const auto texts = BoxTexts();
    // One failed reading must give one message, however many tries the library made beneath it.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Can't read the card's memory...");
    EXPECT_EQ(Slots().GetItemCount(), 0);
    // The figures of the last reading do not stay beside the empty list.
    for (int figure : {IDC_STATIC_USED, IDC_STATIC_FREE, IDC_STATIC_TOTAL})
        EXPECT_EQ(panel_->Downloader().GetDlgItemText(figure), "-- ") << figure;
    EXPECT_EQ(panel_->Downloader().GetDlgItemText(IDC_STATIC_PERCENT), "-- %");
    EXPECT_EQ(SendDlgItemMessageA(panel_->Downloader().GetSafeHwnd(), IDC_PROGRESS_MEMORY, PBM_GETPOS, 0, 0), 0);

    ResetBoxes();
    // The scripted failures are used up, so the same page recovers with a plain refresh; it need
    // not be reopened.
    panel_->Downloader().Refresh();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Slots().GetItemCount(), 8);
}

TEST_F(BankManager, RoutesByKindAndTakesTheHandOffBlock) {
    OpenPanel();
    // The mixed-case path checks two things: the kind is recognised whatever the case of the
    // extension, and the compiler page receives the path lower-cased.
    panel_->RouteBankFile("C:\\Banks\\User.94K", -1);
    EXPECT_EQ(panel_->GetActiveIndex(), tessaly::CMainPanel::kCompilerPage);
    EXPECT_EQ(panel_->Compiler().OpenedFile(), "c:\\banks\\user.94k");

    // The same routing is reached through a window message that carries the path in a block. The
    // opened file changes from user.94k to list.94l, which proves that the block was taken.
    ASSERT_TRUE(tessaly::SendPathThroughBlock(panel_->GetSafeHwnd(), "c:\\other\\list.94l", 4));
    EXPECT_EQ(panel_->Compiler().OpenedFile(), "c:\\other\\list.94l");
    // A .mid file is not for the compiler page, so the file opened there before must stay as it
    // was.
    panel_->RouteBankFile("c:\\x\\song.mid", -1);
    EXPECT_EQ(panel_->Compiler().OpenedFile(), "c:\\other\\list.94l");
}

TEST_F(BankManager, DroppedFilesLoadBanksAndRefuseOthers) {
    OpenPanel();
    const fixture::TempBankFile good("dropped-" + Suffix() + ".94b", fixture::SmallBank("DROPBANK", 3));
    ASSERT_TRUE(good.Written());
    const std::string missing = TempFolder() + "dropped-missing-" + Suffix() + ".94b";
    const std::string wave = TempFolder() + "dropped-" + Suffix() + ".wav";
    ResetBoxes();
    // One drop carries all three files, with the good one first. The two refusals must come in
    // drop order, and the failure of the second file must not keep the third from being handled.
    panel_->Downloader().SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({good.Path(), missing, wave})), 0);
    // Neither of these two files is written to disk. That they get different texts shows that the
    // wave is turned down by its name, while the .94b gets as far as a load attempt.
    const std::vector<std::string> expected = {
        "Can't download " + missing + " soundbank...",
        "Memory Manager Error 2: File " + wave + " is not compatible with Quadrel Series sound bank format."};
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(Slots().GetItemText(0, 0), "DROPBANK (0)");
    // The 3 is the priority given to SmallBank above: a dropped bank keeps the priority it
    // carries.
    EXPECT_EQ(Slots().GetItemText(0, 1), "3");
    EXPECT_EQ(Slots().GetItemText(1, 0), "- Free Slot (1) -");
}

bool IsGreyed(tessaly::CMemoryManager& page, UINT item) {
    // The item has to be in the first popup of the bar. GetMenuState answers -1 for an unknown
    // item, and that value has the grey bit set as well.
    return (GetMenuState(GetSubMenu(page.MenuBar().GetMenu(), 0), item, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// One panel goes through load, priority change, removal and emptying in turn. Each stage starts
// from the card the previous one left, so the order of the blocks matters.
TEST_F(BankManager, LoadsRemovesReprioritisesAndEmptiesTheCard) {
    const fixture::TempBankFile first("first-" + Suffix() + ".94b", fixture::SmallBank("FIRSTBNK", 2));
    const fixture::TempBankFile second("second-" + Suffix() + ".94b", fixture::SmallBank("SECONDBK", 5, {{1, 0}}));
    ASSERT_TRUE(first.Written() && second.Written());
    OpenPanel();
    auto& page = panel_->Downloader();
    EXPECT_EQ(page.GetDlgItemText(IDC_STATIC_USED), "   0.0 ");
    EXPECT_EQ(page.GetDlgItemText(IDC_STATIC_PERCENT), "  0 %");

    // Both choices are queued before the first command, because SendMessage returns only when the
    // handler, including its file dialog, has finished. The script hands them out in order, one
    // for each load.
    fw::CFileDialogScript files;
    files.Choose(first.Path());
    files.Choose(second.Path());
    page.SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);
    page.SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[0].defaultExt, "94b");
    EXPECT_EQ(files.Requests()[0].filter,
              "Sound Bank Files (*.94b,*.dls,*.sf2)|*.94b;*.dls;*.sf2|Bank in RMI Files (*.rmi)|*.rmi|All Files "
              "(*.*)|*.*||");
    // The second dialog is preset with the first file, lower-cased.
    EXPECT_NE(files.Requests()[1].fileName.find(tessaly::Lower(first.Path())), std::string::npos);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Slots().GetItemText(0, 0), "FIRSTBNK (0)");
    EXPECT_EQ(Slots().GetItemText(0, 1), "2");
    EXPECT_EQ(Slots().GetItemText(1, 0), "SECONDBK (1)");
    EXPECT_EQ(Slots().GetItemText(1, 1), "5");
    EXPECT_EQ(Slots().GetItemText(2, 0), "- Free Slot (2) -");
    EXPECT_NE(page.GetDlgItemText(IDC_STATIC_USED), "   0.0 ");
    // The load selects the new bank's row.
    EXPECT_EQ(Slots().GetSelectedItem(), 1);

    const PriorityAnswer changed = ChangePriority(page, 0, 17);
    EXPECT_TRUE(changed.seen);
    // The 128 entries are the priorities 0 to 127, and the preset is the 2 that the bank was built
    // with.
    EXPECT_EQ(changed.entries, 128);
    EXPECT_EQ(changed.preset, 2);
    EXPECT_EQ(Slots().GetItemText(0, 1), "17");
    // Choosing the preset again ends the dialog as cancelled: nothing is written.
    const uint32_t before = Card().NextSequence();
    EXPECT_TRUE(ChangePriority(page, 0, 17).seen);
    // The sequence number taken before the dialog limits the journal to what the dialog caused.
    // Reads are allowed there; a block write would mean that the unchanged priority was sent to
    // the card.
    for (const auto& entry : Card().Journal(before))
        EXPECT_NE(entry.code, cardmodel::kRequestWriteBlock);
    EXPECT_EQ(Slots().GetItemText(0, 1), "17");

    // Removal works on the selected row, so row 0 is selected first; the last load had left row 1
    // selected.
    Slots().SelectItem(0);
    page.SendMessage(WM_COMMAND, ID_BANK_REMOVE, 0);
    EXPECT_EQ(Slots().GetItemText(0, 0), "- Free Slot (0) -");
    EXPECT_EQ(Slots().GetItemText(0, 1), "--");
    EXPECT_EQ(Slots().GetItemText(0, 2), "--- ---");
    // The second bank stays in slot 1. Card slots keep their numbers when one is freed, unlike the
    // start-up slots, which are closed up after each change.
    EXPECT_EQ(Slots().GetItemText(1, 0), "SECONDBK (1)");
    // The selection is still on row 0, which is now free, so the two commands that need a bank
    // must be grey.
    EXPECT_TRUE(IsGreyed(page, ID_BANK_REMOVE));
    EXPECT_TRUE(IsGreyed(page, ID_BANK_PRIORITY));
    // No dialog for a free slot.
    EXPECT_FALSE(ChangePriority(page, 0, 3).seen);

    page.SendMessage(WM_COMMAND, ID_MEMORY_EMPTY, 0);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(Slots().GetItemText(slot, 0), "- Free Slot (" + std::to_string(slot) + ") -");
    // The figure returns to the text seen before the first load, so emptying frees the memory and
    // does more than clear the rows.
    EXPECT_EQ(page.GetDlgItemText(IDC_STATIC_USED), "   0.0 ");
    EXPECT_TRUE(BoxTexts().empty());
}

// The message carries a priority beside the path. The bank's own priority is 4, so a shown 4 means
// that the carried value was ignored: -1, 128 and 200 leave it, while the two ends of the range, 0
// and 127, replace it.
TEST_F(BankManager, LoadBankMessageAppliesOnlyPrioritiesUpTo127) {
    const fixture::TempBankFile bank("message-" + Suffix() + ".94b", fixture::SmallBank("MSGBANK1", 4));
    ASSERT_TRUE(bank.Written());
    struct Case {
        int priority;
        const char* shown;
    };
    for (const Case c : {Case{-1, "4"}, Case{0, "0"}, Case{127, "127"}, Case{128, "4"}, Case{200, "4"}}) {
        // A fresh card for each case puts the bank in slot 0 every time, where the checks look for
        // it.
        Card().Reset();
        OpenPanel();
        // Starting on the explorer page makes the switch visible: the message itself has to bring
        // the downloader page to the front.
        panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
        // The message holds a bare pointer to the path. That works because SendMessage returns
        // after the handler is done and the bank object outlives the call.
        panel_->Downloader().SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(bank.Path().c_str()), c.priority);
        EXPECT_EQ(panel_->GetActiveIndex(), tessaly::CMainPanel::kDownloaderPage) << c.priority;
        EXPECT_EQ(Slots().GetItemText(0, 0), "MSGBANK1 (0)") << c.priority;
        EXPECT_EQ(Slots().GetItemText(0, 1), c.shown) << c.priority;
        panel_.reset();
    }
}

using toolkit::dls::testing::RiffChunkBytes;

TEST_F(BankManager, RmiDialogSplitsIntoTheCallersFiles) {
    // With pieces of 10000 bytes the MIDI part is copied as 10000, 10000 and 5000, which covers
    // full pieces and a short last one; the 777 bytes of the bank fit in a single short piece.
    std::vector<uint8_t> midi(25000), bank(777);
    // The pattern repeats every 256 bytes, and 10000 is not a multiple of 256, so a piece written
    // twice or in the wrong place changes the bytes. The bank uses another step and start, which
    // would expose swapped outputs.
    for (size_t i = 0; i < midi.size(); ++i)
        midi[i] = static_cast<uint8_t>(i * 13);
    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = static_cast<uint8_t>(i * 5 + 1);
    // An RMI body begins with its four-letter form; the chunks follow it. The "data" chunk comes
    // first because SplitRmi looks for the bank from the end of that chunk onwards.
    std::vector<uint8_t> body = {'R', 'M', 'I', 'D'};
    for (const auto& part : {RiffChunkBytes("data", midi), RiffChunkBytes("drsb", bank)})
        body.insert(body.end(), part.begin(), part.end());
    const std::string folder = TempFolder();
    const std::string rmi = folder + "song-" + Suffix() + ".rmi";
    const std::string midiPath = folder + "midi-" + Suffix() + ".tmp";
    const std::string bankPath = folder + "bank-" + Suffix() + ".tmp";
    WriteFile(rmi, RiffChunkBytes("RIFF", body));

    struct Case {
        std::string source;
        INT_PTR result;
        std::vector<std::string> boxes;
    };
    // The second case names a file that does not exist: the dialog must end as cancelled after one
    // message.
    const Case cases[] = {
        {rmi, IDOK, {}},
        {rmi + ".absent", IDCANCEL, {"Can't open file " + rmi + ".absent! Exiting..."}},
    };
    for (const auto& c : cases) {
        ResetBoxes();
        {
            // The caller creates and owns both outputs, and the dialog only writes to them. The
            // inner block releases them before the files are read back, since a share mode of 0
            // refuses a second open while they are held.
            fw::CFileHandle midiOut(CreateFileA(midiPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            fw::CFileHandle bankOut(CreateFileA(bankPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            tessaly::CRmiExtractDialog dialog(c.source, bankOut.Get(), midiOut.Get());
            EXPECT_EQ(dialog.DoModal(), c.result) << c.source;
        }
        EXPECT_EQ(BoxTexts(), c.boxes);
        // The outputs are compared after a successful split only; the failing case is judged by
        // its result and its message.
        if (c.result == IDOK) {
            EXPECT_EQ(ReadFile(midiPath), midi);
            EXPECT_EQ(ReadFile(bankPath), bank);
        }
    }
    DeleteFileA(rmi.c_str());
    DeleteFileA(midiPath.c_str());
    DeleteFileA(bankPath.c_str());
}

#ifndef QUADREL_DLS_FIXTURE
#error QUADREL_DLS_FIXTURE names the real collection
#endif

// A folder of its own for a job: the toolkit writes its report beside the input.
class JobFolder {
public:
    explicit JobFolder(const std::string& name) : path_(std::filesystem::path(TempFolder()) / (name + "-" + Suffix())) {
        // A folder left by an earlier run is cleared first, because the tests compare the complete
        // list of names in it.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~JobFolder() {
        std::error_code ignored;
        // The overload with an error code is used because a file that cannot be deleted must not
        // raise an exception out of a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// What the loading roads of this process leave in the temporary folder, to see that
// nothing is: their working folders and temporary banks.
std::set<std::string> TemporaryBanks() {
    const std::string workFolders = "Tessaly-" + Suffix() + "-";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match at the start only, so this is a prefix test. The names
        // with "94b" and "dls" carry no mark of this process, so callers compare the sets before
        // and after a job and do not demand an empty one.
        if (name.rfind("94b", 0) == 0 || name.rfind("dls", 0) == 0 || name.rfind(workFolders, 0) == 0)
            names.insert(name);
    }
    return names;
}

// The names in a folder.
std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    // The listing is not recursive, and the set makes the comparison independent of the order in
    // which the file system returns the names.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The three rounds answer the save question with Yes, with No, and with No on a read-only
// collection. The bank is loaded each time; the answer decides only whether the extracted file is
// kept.
TEST_F(BankManager, DlsRoadLoadsTheExtractedBankAndKeepsItOnlyOnYes) {
    struct Case {
        UINT answer;
        bool kept;
        bool readOnly;  // the collection is marked read-only
    };
    for (const Case c : {Case{kYesButton, true, false}, Case{kNoButton, false, false}, Case{kNoButton, false, true}}) {
        Card().Reset();
        OpenPanel();
        const JobFolder folder("dls-road");
        const std::string dls = folder.File("gs.dls");
        const std::string saved = folder.File("kept.94b");
        // The job works on a copy, so the fixture stays untouched and anything written beside the
        // input shows up in the folder's listing.
        std::filesystem::copy_file(QUADREL_DLS_FIXTURE, dls);
        if (c.readOnly)
            SetFileAttributesA(dls.c_str(), FILE_ATTRIBUTE_READONLY);
        const std::set<std::string> before = TemporaryBanks();
        fw::CFileDialogScript files;
        files.Choose(dls);
        // This second choice is for the save dialog. After No it stays unused, which the count of
        // requests checks below: two with Yes, one with No.
        files.Choose(saved);
        AnswerMessageBoxes({c.answer});
        panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);

        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to save extracted file?"}) << c.kept;
        // Named after the collection, not after a temporary file.
        EXPECT_EQ(Slots().GetItemText(0, 0), "gs       (0)") << c.kept;  // the name is blank-padded to 8
        // The collection sets no priority of its own in this test's terms; a bank from the DLS
        // road is expected at 127, the top of the range.
        EXPECT_EQ(Slots().GetItemText(0, 1), "127") << c.kept;
        EXPECT_EQ(Slots().GetItemText(1, 0), "- Free Slot (1) -") << c.kept;
        // Nothing left beside the collection nor in the temporary folder.
        EXPECT_EQ(TemporaryBanks(), before) << c.kept;
        const std::set<std::string> left = c.kept ? std::set<std::string>{"gs.dls", "kept.94b"} : std::set<std::string>{"gs.dls"};
        EXPECT_EQ(FolderNames(folder.File("")), left) << c.kept << c.readOnly;
        // The read-only mark has to go before the round ends, or the destructor of JobFolder could
        // not delete the copy.
        SetFileAttributesA(dls.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(std::filesystem::exists(saved), c.kept);
        ASSERT_EQ(files.Requests().size(), c.kept ? 2u : 1u);
        if (c.kept) {
            const fw::FileDialogRequest& save = files.Requests()[1];
            EXPECT_FALSE(save.open);
            EXPECT_EQ(save.defaultExt, "94b");
            EXPECT_EQ(save.filter, "Sound Bank Files (*.94b)|*.94b||");
            // The proposed name is the collection's own path, lower-cased and with the bank
            // extension, so gs.dls suggests gs.94b in the same folder.
            EXPECT_NE(save.fileName.find(tessaly::Lower(folder.File("gs.94b"))), std::string::npos) << save.fileName;
            const auto bytes = ReadFile(saved);
            toolkit::CompiledBank bank;
            std::string error;
            // The kept file has to be a complete bank by the toolkit's own check, not just
            // present; the instrument count then shows that the whole fixture was converted.
            EXPECT_TRUE(toolkit::CheckCompiledBank(bytes.data(), bytes.size(), "kept.94b", bank, error)) << error;
            EXPECT_EQ(bank.instruments.size(), 32u);
        }
        panel_.reset();
    }
}

// Runs `open` and clicks control `control` of dialog 186 as soon as it shows; whether it did.
bool CancelExtraction(UINT control, const std::function<void()>& open) {
    // The callback answers false for a window that is not the extraction dialog and true once it
    // has clicked. The dialog is recognised by its cancel button and by that button's caption.
    return AnswerWhileShown(
        [control](HWND window) {
            const HWND button = GetDlgItem(window, IDC_BUTTON_CANCEL_EXTRACTION);
            if (!button)
                return false;
            char text[64] = {};
            GetWindowTextA(button, text, sizeof(text));
            if (std::string(text) != "Cancel extraction")
                return false;
            // The command carries the id passed in, while the handle remains that of the button.
            // One helper can thus send the button's own command as well as IDCANCEL, which a
            // dialog receives for Escape.
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return true;
        },
        open);
}

TEST_F(BankManager, CancelledExtractionLoadsNothing) {
    OpenPanel();
    const JobFolder folder("dls-cancel");
    const std::string dls = folder.File("gs.dls");
    std::filesystem::copy_file(QUADREL_DLS_FIXTURE, dls);
    // The Cancel Extraction button, and Escape (the dialog's cancel command).
    for (UINT control : {UINT(IDC_BUTTON_CANCEL_EXTRACTION), UINT(IDCANCEL)}) {
        // Both ways of cancelling run on the same panel and folder, so anything the first round
        // left behind would also upset the second.
        const std::set<std::string> before = TemporaryBanks();
        fw::CFileDialogScript files;
        files.Choose(dls);
        ResetBoxes();
        // The load command blocks until its dialogs are gone, so the click has to come from the
        // helper while the command is still running.
        EXPECT_TRUE(CancelExtraction(control, [&] { panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0); }))
            << control;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"DSL Sound Bank not extracted..."}) << control;
        EXPECT_EQ(Slots().GetItemText(0, 0), "- Free Slot (0) -") << control;
        EXPECT_EQ(TemporaryBanks(), before) << control;
        EXPECT_EQ(FolderNames(folder.File("")), std::set<std::string>{"gs.dls"}) << control;
    }
}

TEST_F(BankManager, FailedExtractionLeavesNothingBehind) {
    OpenPanel();
    const JobFolder folder("dls-broken");
    const std::string dls = folder.File("broken.dls");
    // The form "DLS " is right, but the four bytes after it are too few for a chunk header. The
    // file therefore passes for a collection by its form and fails once its content is read.
    WriteFile(dls, RiffChunkBytes("RIFF", {'D', 'L', 'S', ' ', 'j', 'u', 'n', 'k'}));
    const std::set<std::string> before = TemporaryBanks();
    fw::CFileDialogScript files;
    files.Choose(dls);
    ResetBoxes();
    panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);
    const auto boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // Only the last message is fixed; the extraction may report its own reason before it.
    EXPECT_EQ(boxes.back(), "DSL Sound Bank not extracted...");
    EXPECT_EQ(Slots().GetItemText(0, 0), "- Free Slot (0) -");
    EXPECT_EQ(TemporaryBanks(), before);
    EXPECT_EQ(FolderNames(folder.File("")), std::set<std::string>{"broken.dls"});
}

// A collection whose bank does not fit the card's free memory: the user is asked, and
// on Yes its waves are made smaller until it does (the toolkit's fit), else nothing is
// loaded.
TEST_F(BankManager, ACollectionTooBigForTheCardIsFittedOnlyWhenTheUserSaysYes) {
    // Sixteen waves of 262,000 16-bit samples, a sample page each: 8.4 MB of an 8 MB card.
    const toolkit::dls::testing::TestCollection collection = toolkit::dls::testing::SineKeys(16, 262000, 40);
    // The collection is built once, and both answers are tried on the same bytes.
    const common::Bytes dls = toolkit::dls::testing::BuildDls(collection);
    for (const UINT answer : {kNoButton, kYesButton}) {
        Card().Reset();
        OpenPanel();
        const JobFolder folder("too-big");
        const std::string path = folder.File("big.dls");
        {
            // The block closes the stream, so all bytes are on disk before the page opens the
            // file.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(dls.data()), static_cast<std::streamsize>(dls.size()));
        }
        fw::CFileDialogScript files;
        files.Choose(path);
        // The first answer goes to the question about fitting. After Yes the second one declines
        // the save question; after No the second box is the notice that nothing was extracted.
        AnswerMessageBoxes({answer, kNoButton});
        panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);

        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 2u) << answer;
        // Only the text around the amount is compared. The needed size depends on the conversion,
        // while the 8.0 MB free are those of the empty card.
        EXPECT_EQ(boxes[0].rfind("The bank made from this collection needs ", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(" MB of card memory, but only 8.0 MB are free. Make it fit"), std::string::npos)
            << boxes[0];
        if (answer == kYesButton) {
            EXPECT_EQ(boxes[1], "Do you want to save extracted file?");
            EXPECT_EQ(Slots().GetItemText(0, 0), "big      (0)");
        } else {
            EXPECT_EQ(boxes[1], "DSL Sound Bank not extracted...");
            EXPECT_EQ(Slots().GetItemText(0, 0), "- Free Slot (0) -");
        }
        // The folder holds the collection alone in both rounds: after No nothing was made, and
        // after Yes the save was declined.
        EXPECT_EQ(FolderNames(folder.File("")), std::set<std::string>{"big.dls"}) << answer;
        panel_.reset();
    }
}

// A SoundFont takes the DLS road from Load and when dropped: the toolkit converts it, the
// bank is loaded and the save question asked.
TEST_F(BankManager, SoundFontsTakeTheDlsRoadFromLoadAndWhenDropped) {
    OpenPanel();
    const JobFolder folder("sf2-road");
    const std::string sf2 = folder.File("gs.sf2");
    std::filesystem::copy_file(QUADREL_SF2_FIXTURE, sf2);
    // One snapshot covers both roads, so the final comparison finds leftovers of the load as well
    // as of the drop.
    const std::set<std::string> before = TemporaryBanks();
    fw::CFileDialogScript files;
    files.Choose(sf2);
    AnswerMessageBoxes({kNoButton, kNoButton});
    panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to save extracted file?"});
    EXPECT_EQ(Slots().GetItemText(0, 1), "127");

    ResetBoxes();
    panel_->Downloader().SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({sf2})), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to save extracted file?"});
    // The bank from the drop goes to slot 1, since the first one still holds slot 0: loading the
    // same file again adds a bank and does not replace the earlier one.
    EXPECT_EQ(Slots().GetItemText(1, 1), "127");
    EXPECT_EQ(TemporaryBanks(), before);
}

TEST_F(BankManager, RmiWithADlsCollectionTakesTheDlsRoad) {
    OpenPanel();
    const JobFolder folder("rmi-dls");
    std::vector<uint8_t> body = {'R', 'M', 'I', 'D'};
    const auto midi = RiffChunkBytes("data", std::vector<uint8_t>(300, 0x90));
    const auto collection = ReadFile(QUADREL_DLS_FIXTURE);
    body.insert(body.end(), midi.begin(), midi.end());
    // The collection goes in with its own RIFF header, as a nested chunk. There is no "drsb"
    // chunk, so SplitRmi goes back to the end of "data", finds the chunk of form "DLS " and copies
    // it whole, header included.
    body.insert(body.end(), collection.begin(), collection.end());
    const std::string rmi = folder.File("song.rmi");
    WriteFile(rmi, RiffChunkBytes("RIFF", body));
    const std::set<std::string> before = TemporaryBanks();
    fw::CFileDialogScript files;
    files.Choose(rmi);
    files.Choose(folder.File("kept.94b"));
    AnswerMessageBoxes({kYesButton});
    panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);

    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to save extracted file?"});
    // The bank is named after the RMI file, padded to eight characters, although the collection
    // reached the toolkit from a working folder.
    EXPECT_EQ(Slots().GetItemText(0, 0), "song     (0)");
    EXPECT_EQ(Slots().GetItemText(0, 1), "127");
    // The page remembers which slot came from an RMI; that is what lets it remove this bank when
    // it closes, as checked at the end.
    EXPECT_EQ(panel_->Downloader().TemporaryRmiSlot(), 0);
    // The two parts went nowhere but into the load's own folder, which is gone.
    EXPECT_EQ(TemporaryBanks(), before);
    EXPECT_EQ(FolderNames(folder.File("")), (std::set<std::string>{"kept.94b", "song.rmi"}));
    // These names have no folder, so the check looks in the current directory of the process.
    EXPECT_FALSE(std::filesystem::exists("tmpBank.tmp"));
    EXPECT_FALSE(std::filesystem::exists("tmpMidi.tmp"));
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_NE(files.Requests()[1].fileName.find(tessaly::Lower(folder.File("song.94b"))), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.File("kept.94b")));
    // Closing the page takes the temporary RMI bank out of the card.
    ClosePanel();
    // The card is not reset between closing and reopening, so a free slot 0 shows that the bank
    // was taken out of the card itself and not just off the list.
    OpenPanel();
    EXPECT_EQ(Slots().GetItemText(0, 0), "- Free Slot (0) -");
}

} // namespace

namespace {

using namespace tessaly_test;

// The card's default bank: the "Sound" value of a media resources key of this test's
// own, named through the settings.
class DefaultBank : public BankManager {
protected:
    void SetUp() override {
        BankManager::SetUp();
        // The last part of root_ is appended, so a root ending in \abc gives Quadrel Tests\abc.
        // The base SetUp has to run first, because root_ is used here.
        const std::string path = "Quadrel Tests\\" + root_.substr(root_.rfind('\\') + 1);
        // Storing the path in the settings points the program at the test's key; it is done before
        // a panel opens, so the machine's real default bank stays out of the test.
        WriteRegPrivateProfileString(tessaly::setting::kMediaResourcesPath.section,
                                     tessaly::setting::kMediaResourcesPath.name, path.c_str(), nullptr);
        mediaKey_ = std::string(tessaly::kMediaResourcesRoot) + path;
    }
    void TearDown() override {
        BankManager::TearDown();
        // SHDeleteKey removes the key with everything below it, so a "Sound" value does not carry
        // over into a later run.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, mediaKey_.c_str());
    }
    void SetSound(const std::string& value) {
        // Without a section, and with the key given as the last argument, the value goes into the
        // media resources key and not among the program's own settings.
        WriteRegPrivateProfileString(nullptr, tessaly::setting::kSound.name, value.c_str(), mediaKey_.c_str());
    }
    void StartupBank(int slot, const std::string& name, int priority) {
        // The value names come from the same functions that the settings code reads with, so the
        // test and the program cannot drift apart in their spelling.
        WriteRegPrivateProfileString(tessaly::kStartupSection, tessaly::StartupNameKey(slot).c_str(), name.c_str(),
                                     nullptr);
        WriteRegPrivateProfileString(tessaly::kStartupSection, tessaly::StartupPriorityKey(slot).c_str(),
                                     std::to_string(priority).c_str(), nullptr);
    }
    std::vector<std::string> SlotNames() {
        std::vector<std::string> names;
        for (int slot = 0; slot < 8; ++slot)
            names.push_back(Slots().GetItemText(slot, 0));
        return names;
    }
    std::string mediaKey_;
};

std::vector<std::string> FreeSlotsFrom(std::vector<std::string> names) {
    // Fills the list up to eight rows, numbering the free ones by position: one bank name is
    // followed by free slots 1 to 7.
    for (size_t slot = names.size(); slot < 8; ++slot)
        names.push_back("- Free Slot (" + std::to_string(slot) + ") -");
    return names;
}

const std::string kErrorInit =
    "Memory Manager Error 1: Can't initialise sound board. Please try again or reboot your computer.";
const std::string kHardResetWarning =
    "Warning! You are about to reset the soundcard. Because it is very low level, this should be used with care. "
    "Do you wish to continue anyway?";

// Runs `open` and presses Escape in dialog 188 as soon as it shows; whether it did.
bool EscapeDownload(const std::function<void()>& open) {
    return AnswerWhileShown(
        [](HWND window) {
            // The download dialog is recognised by its animation control; other windows are passed
            // over by answering false.
            if (!GetDlgItem(window, IDC_ANIMATE_DOWNLOAD))
                return false;
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        },
        open);
}

TEST_F(DefaultBank, SystemDefaultInitEmptiesAndLoadsTheSoundValueOnlyWhenItNamesAFile) {
    const fixture::TempBankFile old("init-old-" + Suffix() + ".94b", fixture::SmallBank("OLDBANK1", 3));
    const fixture::TempBankFile sound("init-sound-" + Suffix() + ".94b", fixture::SmallBank("DEFAULTB", 6));
    ASSERT_TRUE(old.Written() && sound.Written());
    const std::string missing = TempFolder() + "init-missing-" + Suffix() + ".94b";
    struct Case {
        std::string value;
        std::vector<std::string> slots;
        // A refused load has told the user through dialog 188 already.
        std::vector<std::string> boxes;
    };
    // The four values are an existing bank, an empty one, a word that is no file, and a path to a
    // file that does not exist. The second and third must be skipped silently; the last is tried
    // and refused with a message.
    const Case cases[] = {
        {sound.Path(), FreeSlotsFrom({"DEFAULTB (0)"}), {}},
        {"", FreeSlotsFrom({}), {}},
        {"rom", FreeSlotsFrom({}), {}},
        {missing, FreeSlotsFrom({}), {"Can't download " + missing + " soundbank..."}},
    };
    for (const Case& c : cases) {
        Card().Reset();
        SetSound(c.value);
        OpenPanel();
        // A bank is put on the card first, so that the emptying can be seen even in the cases that
        // load nothing. The slot number alone does not rule out a refusal, which answers above 7;
        // the row text below does.
        ASSERT_GT(panel_->Downloader().LoadBankFile(old.Path()), -1);
        ASSERT_EQ(Slots().GetItemText(0, 0), "OLDBANK1 (0)");
        // Messages from opening the panel and from the preparing load are dropped, so the expected
        // list holds those of the command alone.
        ResetBoxes();
        panel_->Downloader().SendMessage(WM_COMMAND, ID_MEMORY_DEFAULT_INIT, 0);
        EXPECT_EQ(SlotNames(), c.slots) << c.value;
        EXPECT_EQ(BoxTexts(), c.boxes) << c.value;
        ClosePanel();
    }
}

TEST_F(DefaultBank, DefaultBankLoadClosedByEscapeShowsTheInitialisationError) {
    const fixture::TempBankFile sound("escape-sound-" + Suffix() + ".94b", fixture::SmallBank("DEFAULTB", 6));
    ASSERT_TRUE(sound.Written());
    SetSound(sound.Path());
    OpenPanel();
    ResetBoxes();
    // A load that is cancelled must be told apart from one that is refused: here the
    // initialisation error follows, while a missing file in the test above gives just the download
    // message.
    EXPECT_TRUE(EscapeDownload([&] { panel_->Downloader().SendMessage(WM_COMMAND, ID_MEMORY_DEFAULT_INIT, 0); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kErrorInit});
}

TEST_F(DefaultBank, HardResetReportsTheMissingResetAndLoadsTheDefaultBankOnlyOnYes) {
    const fixture::TempBankFile sound("reset-sound-" + Suffix() + ".94b", fixture::SmallBank("DEFAULTB", 6));
    ASSERT_TRUE(sound.Written());
    SetSound(sound.Path());
    struct Case {
        const char* how;
        UINT message;
        WPARAM command;
        UINT answer;
        std::vector<std::string> boxes;
        std::vector<std::string> slots;
    };
    // The menu command and the window message must act alike. On Yes the warning is followed by
    // the initialisation error, and the default bank is loaded even so; on No nothing follows the
    // warning and the card stays empty.
    const Case cases[] = {
        {"menu, Yes", WM_COMMAND, ID_MEMORY_HARD_RESET, kYesButton, {kHardResetWarning, kErrorInit},
         FreeSlotsFrom({"DEFAULTB (0)"})},
        {"menu, No", WM_COMMAND, ID_MEMORY_HARD_RESET, kNoButton, {kHardResetWarning}, FreeSlotsFrom({})},
        {"message, Yes", UM_HARDRESET, 0, kYesButton, {kHardResetWarning, kErrorInit},
         FreeSlotsFrom({"DEFAULTB (0)"})},
    };
    for (const Case& c : cases) {
        Card().Reset();
        OpenPanel();
        AnswerMessageBoxes({c.answer});
        panel_->Downloader().SendMessage(c.message, c.command, 0);
        EXPECT_EQ(BoxTexts(), c.boxes) << c.how;
        EXPECT_EQ(SlotNames(), c.slots) << c.how;
        ClosePanel();
    }
}

TEST_F(DefaultBank, LoadStartupConfigurationEmptiesThenLoadsTheStartupBanksInSlotOrder) {
    const fixture::TempBankFile old("startup-old-" + Suffix() + ".94b", fixture::SmallBank("OLDBANK1", 3));
    const fixture::TempBankFile sound("startup-sound-" + Suffix() + ".94b", fixture::SmallBank("DEFAULTB", 6));
    const fixture::TempBankFile early("startup-early-" + Suffix() + ".94b", fixture::SmallBank("EARLYBNK", 2));
    const fixture::TempBankFile late("startup-late-" + Suffix() + ".94b", fixture::SmallBank("LATEBANK", 9));
    ASSERT_TRUE(old.Written() && sound.Written() && early.Written() && late.Written());
    SetSound(sound.Path());
    // Configured out of slot order on purpose; the reserved slot stands for the default bank.
    StartupBank(5, late.Path(), 40);
    // Slots 0, 2 and 5 are configured and the others are left unset, so the expected rows 0, 1 and
    // 2 also show that gaps in the configuration leave no gaps on the card.
    StartupBank(2, early.Path(), 7);
    StartupBank(0, tessaly::kStartupReserved, 0);
    OpenPanel();
    // This bank must be gone afterwards, which proves that the card is emptied before the start-up
    // banks go in.
    ASSERT_GT(panel_->Downloader().LoadBankFile(old.Path()), -1);
    ResetBoxes();
    panel_->Downloader().SendMessage(WM_COMMAND, ID_STARTUP_LOAD, 0);
    EXPECT_EQ(SlotNames(), FreeSlotsFrom({"DEFAULTB (0)", "EARLYBNK (1)", "LATEBANK (2)"}));
    // The default bank keeps its own priority; the others take the configured ones.
    EXPECT_EQ(Slots().GetItemText(0, 1), "6");
    // The files carry the priorities 2 and 9; the list shows the configured 7 and 40 in their
    // place.
    EXPECT_EQ(Slots().GetItemText(1, 1), "7");
    EXPECT_EQ(Slots().GetItemText(2, 1), "40");
    EXPECT_TRUE(BoxTexts().empty());

    // With no "Sound" value the reserved slot loads nothing.
    SetSound("");
    // The three banks of the first run are still on the card. Without the emptying, the two loaded
    // now would land behind them and not in slots 0 and 1.
    panel_->Downloader().SendMessage(WM_COMMAND, ID_STARTUP_LOAD, 0);
    EXPECT_EQ(SlotNames(), FreeSlotsFrom({"EARLYBNK (0)", "LATEBANK (1)"}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(DefaultBank, StartupListShowsTheFileNameFirstAndTheWholePathAsItsTip) {
    const std::string deep = "c:\\sound banks\\collections\\from the old machine\\orchestral strings.94b";
    SetSound("c:\\windows\\gm_gs.94b");
    StartupBank(0, "Reserved", 0xFFFF);
    StartupBank(1, deep, 20);
    OpenPanel();
    const fw::CListView startup(panel_->Downloader().GetDlgItem(IDC_LIST_STARTUP));
    // Unset slots get no row in this list: two are configured, so there are two rows.
    ASSERT_EQ(startup.GetItemCount(), 2);
    EXPECT_EQ(startup.GetItemText(0, 0), "Default GM/GS bank");
    // The narrow column would cut off the end of a long path, so the file name leads and the
    // folder follows in brackets, without its last backslash.
    EXPECT_EQ(startup.GetItemText(1, 0),
              "orchestral strings.94b (c:\\sound banks\\collections\\from the old machine)");
    // The row of the default bank shows a fixed text, but its tip is the path from the "Sound"
    // value, so the user can see which file stands behind it.
    for (const auto& [row, path] : {std::pair<int, std::string>{0, "c:\\windows\\gm_gs.94b"}, {1, deep}}) {
        char text[MAX_PATH] = {};
        // The notification that the list would send on hovering is built by hand, so no mouse is
        // needed. The page finds the row through iItem and writes the tip into the buffer behind
        // pszText, within cchTextMax characters.
        NMLVGETINFOTIPA tip = {};
        tip.hdr.hwndFrom = startup.GetSafeHwnd();
        tip.hdr.idFrom = IDC_LIST_STARTUP;
        tip.hdr.code = LVN_GETINFOTIPA;
        tip.pszText = text;
        tip.cchTextMax = sizeof(text);
        tip.iItem = row;
        panel_->Downloader().SendMessage(WM_NOTIFY, IDC_LIST_STARTUP, reinterpret_cast<LPARAM>(&tip));
        EXPECT_EQ(std::string(text), path) << row;
    }
}

} // namespace
