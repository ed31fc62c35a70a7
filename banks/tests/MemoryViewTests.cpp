// The memory view of the Memory Explorer page, with real windows, against the virtual
// card: what it lists against the card inspection tool's report of the same memory, the
// faults the card can be made to show, the reports and dumps it writes.
#include <gtest/gtest.h>

#include <fw/FileDialogScript.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BankFixture.h"
#include "BankReport.h"
#include "cardmodel/DeviceRequests.h"
#include "Lumora.h"
#include "Messages.h"
#include "PanelFixture.h"
#include "Texts.h"
#include "tessaly_res.h"

#ifndef QUADREL_DLS_FIXTURE
#error QUADREL_DLS_FIXTURE names the real collection
#endif

namespace {

using namespace tessaly_test;
using tessaly::CMemoryView;

// (view kind, slot, MIDI bank, program)
using Mapping = std::set<std::tuple<int, int, int, int>>;

// Drives the view as a user would: the helpers send window messages and read the list controls
// back, so a test sees what is displayed and not the view's inner data. The panel comes from
// CPanelTest, and the card behind it is reached through Card().
class MemoryView : public CPanelTest {
protected:
    // The MIDI panel above plays the chosen patches on the card's own output without a
    // question.
    void SetUp() override {
        CPanelTest::SetUp();
        WriteRegPrivateProfileString("Midi Devices", "Internal Midi Out Device Sub Name", "Ardel 9407", nullptr);
        WriteRegPrivateProfileString("Midi Devices", "Midi Out", "Ardel 9407, Midi Out", nullptr);
    }
    // An ASSERT here ends only this helper, not the calling test. Tests that need banks on the
    // card call OpenPanel() and Load() first and then this.
    void OpenView() {
        OpenPanel();
        panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
        ASSERT_TRUE(View().IsWindow());
        PumpMessages();
    }
    CMemoryView& View() { return panel_->Explorer().View(); }
    fw::CListView List(int id) { return fw::CListView(View().GetDlgItem(id)); }
    std::vector<std::string> Rows(int id, int column = 0) { return ListRows(List(id), column); }
    void Click(int id, int row) { ClickRow(View(), id, row); }
    // The notice goes to the view and not to the button, so the view's own handler runs.
    // SendMessage returns after the handler is done, so the lists can be read on the next line.
    void Kind(UINT radio) { View().SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0); }
    void Command(UINT id) { View().SendMessage(WM_COMMAND, id, 0); }

    // Every (kind, slot, MIDI bank, program) the view lists, slot by slot and bank by bank.
    Mapping Shown() {
        Mapping shown;
        const UINT radios[] = {IDC_RADIO_INSTRUMENTS, IDC_RADIO_DRUMSETS, IDC_RADIO_BACKUP_INSTRUMENTS,
                               IDC_RADIO_BACKUP_DRUMSETS};
        // The index into radios is the kind stored in the result: 0 instruments, 1 drum sets, 2
        // backup instruments, 3 backup drum sets. Reported() builds the same numbers, so the order
        // of the array must not change.
        for (int kind = 0; kind < 4; ++kind) {
            Kind(radios[kind]);
            for (int slot = 0; slot < 8; ++slot) {
                // The choices go from the outside in, kind, slot, MIDI bank, because each one
                // decides what the next list holds.
                Click(IDC_LIST_VIEW_BANKS, slot);
                const auto banks = Rows(IDC_LIST_VIEW_MIDI_BANKS);
                for (size_t b = 0; b < banks.size(); ++b) {
                    Click(IDC_LIST_VIEW_MIDI_BANKS, static_cast<int>(b));
                    // A patch row such as " : 003 " is cut after its first three characters and
                    // gives 3; a bank row such as "   001 " gives 1, since stoi skips the leading
                    // blanks and stops at the last one. The rows carry the display offset, so the
                    // result matches the card's numbers only while that offset is 0.
                    for (const std::string& patch : Rows(IDC_LIST_VIEW_PATCHES))
                        shown.insert({kind, slot, std::stoi(banks[b]), std::stoi(patch.substr(3))});
                }
            }
        }
        // Leaves the view on the instruments, which later clicks and row checks in a test count
        // on.
        Kind(IDC_RADIO_INSTRUMENTS);
        return shown;
    }
    // The script answers the file dialog and the queued No answers the question, so both must be
    // in place before the command is sent. The boxes are cleared at the end so that a test can
    // later claim that none was shown.
    void LoadDefaultBank() {
        fw::CFileDialogScript files;
        files.Choose(QUADREL_DLS_FIXTURE);
        AnswerMessageBoxes({kNoButton});
        panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_LOAD, 0);
        ASSERT_EQ(panel_->Downloader().Caps().slots[0].slot, 0);
        ResetBoxes();
    }
    // The temporary file lives until this helper returns, so the load has to be complete by then.
    // Slots run from 0 to 7, and a result above 7 fails the test.
    void Load(const fixture::BankContents& contents, const std::string& name) {
        const fixture::TempBankFile bank(name + "-" + Suffix() + ".94b", contents);
        ASSERT_TRUE(bank.Written());
        ASSERT_LE(panel_->Downloader().LoadBankFile(bank.Path()), 7);
    }
};

// What the card inspection tool reports of the card's mapping.
Mapping Reported() {
    std::string report;
    // Gives the formatter its access to the card. The vector is sized before the read because
    // ReadWords fills a plain buffer of count words.
    const auto read = [](uint32_t address, uint32_t count, std::vector<uint16_t>& words) {
        words.resize(count);
        return Card().ReadWords(address, count, words.data());
    };
    // EXPECT and not ASSERT, since a function that returns a value can't use ASSERT. After a
    // failure the lines that were written are still parsed.
    EXPECT_TRUE(cardctl::FormatBanks(Card().MapAddress(), read, report));
    Mapping reported;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned key = 0, variation = 0, slot = 0;
        char role[8] = {};
        // All four fields must be read for a line to count, so headings and other text drop out.
        // The width in %7s leaves room for the closing zero in role. "program 120 variation 1
        // backup slot 2" ends up as {2, 2, 1, 120}.
        const bool program = std::sscanf(line.c_str(), "program %u variation %u %7s slot %u", &key, &variation, role, &slot) == 4;
        // Both scans write to the same variables. That works because a program line fails this
        // pattern at its first letter, before anything is converted, so the values of the first
        // scan survive.
        const bool drum = std::sscanf(line.c_str(), "drum set %u variation %u %7s slot %u", &key, &variation, role, &slot) == 4;
        if (!program && !drum)
            continue;
        const bool backup = std::string(role) == "backup";
        // Drum adds 1 and backup adds 2, which gives the four kinds 0 to 3 in the order that
        // Shown() uses.
        reported.insert({(drum ? 1 : 0) + (backup ? 2 : 0), static_cast<int>(slot), static_cast<int>(variation),
                         static_cast<int>(key)});
    }
    return reported;
}

// Builds the eight expected rows of the slot list: all start as "None (n)", then the named slots
// are replaced. Slot numbers must lie within 0 to 7, as they index the rows directly.
std::vector<std::string> SlotRows(std::vector<std::pair<int, std::string>> named) {
    std::vector<std::string> rows;
    for (int slot = 0; slot < 8; ++slot)
        rows.push_back("None (" + std::to_string(slot) + ")");
    for (const auto& [slot, name] : named)
        rows[static_cast<size_t>(slot)] = name + " (" + std::to_string(slot) + ")";
    return rows;
}

TEST_F(MemoryView, ListsWhatTheCardMapsAndFollowsAPriorityChange) {
    WriteRegPrivateProfileString("General", "Expert", "Yes", nullptr);
    OpenPanel();
    LoadDefaultBank();
    const std::string gs = panel_->Downloader().Caps().slots[0].name;
    // A bank in slot 2 with a lower priority that shares program 120 variation 1 with
    // the default bank, and has a program of its own.
    Load(fixture::SmallBank("FILLERBK", 1, {{9, 9}}), "filler");
    Load(fixture::SmallBank("SECONDBK", 5, {{120, 1}, {3, 0}}), "second");
    // The filler holds slot 1 while the second bank is loaded, which puts that one in slot 2.
    // Removing it leaves an empty slot between two used ones, so a view that numbered the banks by
    // their order and not by slot would fail here.
    fw::CListView(panel_->Downloader().GetDlgItem(IDC_LIST_BANKS)).SelectItem(1);
    panel_->Downloader().SendMessage(WM_COMMAND, ID_BANK_REMOVE, 0);
    ASSERT_EQ(panel_->Downloader().Caps().slots[2].name, "SECONDBK");
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    PumpMessages();

    EXPECT_EQ(Rows(IDC_LIST_VIEW_BANKS), SlotRows({{0, gs}, {2, "SECONDBK"}}));
    EXPECT_EQ(View().ChosenSlot(), 0);
    const Mapping before = Shown();
    // The whole mapping is compared with an independent reading of the card; the single counts
    // below then pin the shared program. {2, 2, 1, 120} reads as backup instrument, slot 2, MIDI
    // bank 1, program 120.
    EXPECT_EQ(before, Reported());
    EXPECT_EQ(before.count({0, 2, 0, 3}), 1u);
    EXPECT_EQ(before.count({0, 2, 1, 120}), 0u);
    EXPECT_EQ(before.count({2, 2, 1, 120}), 1u);
    EXPECT_EQ(before.count({0, 0, 1, 120}), 1u);
    // The slot of the second bank: its own MIDI bank only, its shared one among the backups.
    Click(IDC_LIST_VIEW_BANKS, 2);
    EXPECT_EQ(Rows(IDC_LIST_VIEW_MIDI_BANKS), std::vector<std::string>{"   000 "});
    EXPECT_EQ(Rows(IDC_LIST_VIEW_PATCHES), std::vector<std::string>{" : 003 "});

    // The default bank drops below the second one: the shared program changes hands.
    panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
    EXPECT_TRUE(ChangePriority(panel_->Downloader(), 0, 2).seen);
    panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
    PumpMessages();
    // Both banks stay in their slots and only the roles swap: slot 2 now has program 120 variation
    // 1 as an instrument and slot 0 has it as a backup.
    const Mapping after = Shown();
    EXPECT_EQ(after, Reported());
    EXPECT_EQ(after.count({0, 2, 1, 120}), 1u);
    EXPECT_EQ(after.count({2, 0, 1, 120}), 1u);
    EXPECT_EQ(after.count({0, 0, 1, 120}), 0u);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(MemoryView, PatchChoiceReachesThePageWithTheDrumChannel) {
    OpenPanel();
    fixture::BankContents contents = fixture::SmallBank("DRUMBANK", 3, {{4, 2}});
    contents.drums.push_back({25, 0, 0, 0});
    Load(contents, "drums");
    OpenView();
    // Counted from here, because opening the page may already have sent choices of its own.
    const int before = panel_->Explorer().PatchChoices();
    Click(IDC_LIST_VIEW_PATCHES, 0);
    PumpMessages();
    EXPECT_EQ(panel_->Explorer().PatchChoices(), before + 1);
    const tessaly::PatchChoice& chosen = panel_->Explorer().LastPatch();
    // The bank was built with the pair {4, 2}, program first and variation second, and the
    // variation arrives as the MIDI bank.
    EXPECT_EQ(chosen.program, 4);
    EXPECT_EQ(chosen.midiBank, 2);
    EXPECT_EQ(chosen.slot, 0);
    EXPECT_EQ(chosen.channel, 0);
    EXPECT_EQ(chosen.bankName, "DRUMBANK");

    // Choosing the drum sets sends their first patch on the drum channel.
    Kind(IDC_RADIO_DRUMSETS);
    PumpMessages();
    EXPECT_EQ(panel_->Explorer().LastPatch().program, 25);
    // Channels count from 0, so 9 is the channel that MIDI users know as 10.
    EXPECT_EQ(panel_->Explorer().LastPatch().channel, 9);
    // "Memory changed" with bit 0 sends the choice again; without it, not.
    const int sent = panel_->Explorer().PatchChoices();
    panel_->Explorer().SendMessage(UM_MEMORYCHANGED, 0, 0);
    PumpMessages();
    EXPECT_EQ(panel_->Explorer().PatchChoices(), sent);
    panel_->Explorer().SendMessage(UM_MEMORYCHANGED, 0, 1);
    PumpMessages();
    EXPECT_EQ(panel_->Explorer().PatchChoices(), sent + 1);
}

TEST_F(MemoryView, EmptyCardAndTheDisplayOffsetWithItsSetting) {
    OpenView();
    // With no bank loaded the list still has its eight rows, all "None", and slot 0 is chosen, but
    // there is no MIDI bank to show under it.
    EXPECT_EQ(Rows(IDC_LIST_VIEW_BANKS), SlotRows({}));
    EXPECT_EQ(View().ChosenSlot(), 0);
    EXPECT_EQ(List(IDC_LIST_VIEW_MIDI_BANKS).GetItemCount(), 0);
    // Only experts see the backup kinds and the blocks.
    EXPECT_TRUE(View().GetDlgItem(IDC_RADIO_DRUMSETS).IsWindowVisible());
    EXPECT_FALSE(View().GetDlgItem(IDC_RADIO_BACKUP_INSTRUMENTS).IsWindowVisible());
    EXPECT_FALSE(View().GetDlgItem(IDC_RADIO_BLOCKS).IsWindowVisible());

    Load(fixture::SmallBank("OFFSETBK", 3, {{0, 0}}), "offset");
    PumpMessages();
    EXPECT_EQ(Rows(IDC_LIST_VIEW_MIDI_BANKS), std::vector<std::string>{"   000 "});
    // The offset changes the display only: bank 0 and program 0 on the card are both shown as 001.
    Command(ID_VIEW_FROM_1);
    EXPECT_EQ(Rows(IDC_LIST_VIEW_MIDI_BANKS), std::vector<std::string>{"   001 "});
    EXPECT_EQ(Rows(IDC_LIST_VIEW_PATCHES), std::vector<std::string>{" : 001 "});
    // "absent" is the fallback for a missing value, so this shows that switching the display
    // stores nothing until the save command. The setting's name must be spelled exactly as here to
    // be found.
    EXPECT_EQ(tessaly::ReadSetting("Memory Explorer", "Disaplay Vars. Prg. Chges.", "absent"), "absent");
    Command(ID_VIEW_SAVE_DISPLAY);
    EXPECT_EQ(tessaly::ReadSetting("Memory Explorer", "Disaplay Vars. Prg. Chges.", "absent"), "1");
    // A new panel starts with the stored offset. The bank is still on the card after the panel
    // closes, so its patch is listed again without another load.
    ClosePanel();
    OpenView();
    EXPECT_EQ(View().DisplayOffset(), 1);
    const HMENU menu = View().MenuBar().GetMenu();
    EXPECT_TRUE(GetMenuState(menu, ID_VIEW_FROM_1, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, ID_VIEW_FROM_0, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(Rows(IDC_LIST_VIEW_PATCHES), std::vector<std::string>{" : 001 "});
}

// Card memory below the first bank: the map, the MIDI mapping table and its extension.
std::vector<uint16_t> Tables() {
    // 0x3040 is where the first bank begins, the same address that the expected report prints for
    // it.
    std::vector<uint16_t> words(0x3040);
    EXPECT_TRUE(Card().ReadWords(0, 0x3040, words.data()));
    return words;
}

void PutWord(uint32_t address, uint16_t value) { ASSERT_TRUE(Card().WriteWords(address, 1, &value)); }

// Map entry i's type word (the map lies at 0x1000).
uint32_t TypeWord(size_t i) { return 0x1000 + 3 * static_cast<uint32_t>(i); }

TEST_F(MemoryView, FaultsShowTheirMessageAndLeaveTheCardAsItWas) {
    // Each fault is run on a freshly loaded card. The field what labels a failing case, boxes
    // holds the exact messages expected, empty for a fault that is passed over silently, and
    // midiBanks is the number of MIDI bank rows left afterwards.
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::vector<std::string> boxes;
        size_t midiBanks;
    };
    const Case cases[] = {
        {"no end marker",
         [] {
             // Every end marker among the first 64 entries is overwritten, not just the first, so
             // that reading on does not meet another one. The bank must still be listed, without a
             // message.
             for (size_t i = 0; i < 64; ++i) {
                 uint16_t type = 0;
                 ASSERT_TRUE(Card().ReadWords(TypeWord(i), 1, &type));
                 if (type == 0xFFFF)
                     PutWord(TypeWord(i), 1);
             }
         },
         {}, 1},
        {"table not after the map", [] { PutWord(TypeWord(3), 6); }, {}, 0},
        {"table longer than its arrays", [] { PutWord(0x1100, 404); },
         {"View Memory Error 7 : Error in splitting MIDI mapping."}, 0},
        // The map is read, then every try of the table's read fails.
        {"table read failing", [] { Card().FailNext(cardmodel::kRequestReadBlock, kLibraryBlockTries, 0, 2); },
         {"View Memory Error 6 : Can't upload MIDI Mapping."}, 0},
        {"map read failing", [] { Card().FailNext(cardmodel::kRequestReadBlock, kLibraryBlockTries, 0, 1); },
         {"Can't memRead Memory Block Definition: 3"}, 0},
    };
    for (const Case& c : cases) {
        // Clears the memory damaged by the case before. The panel is opened again for every case
        // too, so no view state is carried over.
        Card().Reset();
        OpenPanel();
        Load(fixture::SmallBank("FAULTBNK", 3, {{0, 0}}), "fault");
        panel_->SetActivePage(tessaly::CMainPanel::kExplorerPage);
        PumpMessages();
        // Proves that the view listed the bank before the fault, so a count of 0 later is the
        // fault's doing.
        ASSERT_EQ(List(IDC_LIST_VIEW_MIDI_BANKS).GetItemCount(), 1) << c.what;
        c.fault();
        // Taken after the fault and before the view reads, so a difference at the end can only
        // come from the view writing to the card.
        const std::vector<uint16_t> before = Tables();
        ResetBoxes();
        View().ReadEverything(true);
        EXPECT_EQ(BoxTexts(), c.boxes) << c.what;
        EXPECT_EQ(List(IDC_LIST_VIEW_BANKS).GetItemCount(), 8) << c.what;
        EXPECT_EQ(static_cast<size_t>(List(IDC_LIST_VIEW_MIDI_BANKS).GetItemCount()), c.midiBanks) << c.what;
        EXPECT_EQ(Tables(), before) << c.what;
        ClosePanel();
    }
}

// The report of a card holding one small bank, exactly as the view writes it.
std::string ReportOfSmallBank() {
    // Full lines and framed ones are both 47 characters wide, 45 blanks between two stars for the
    // latter.
    const std::string stars(47, '*');
    const std::string framed = "*" + std::string(45, ' ') + "*";
    // The column heading is repeated for each of the four kinds, even for those with no rows. The
    // two instrument rows are in program order, 0 before 5, although the test gives the bank its
    // programs the other way round.
    const std::string section = stars + "\n" + "Midi Prg\tVar\tSndBk\tAddress\n" + stars + "\n";
    return stars + "\n" + framed + "\n*          Sound Banks in Memory              *\n" + framed + "\n" + stars +
           "\n\nBank number 0\tREPORTBK\nBank number 1\tNone\nBank number 2\tNone\nBank number 3\tNone\n"
           "Bank number 4\tNone\nBank number 5\tNone\nBank number 6\tNone\nBank number 7\tNone\n\n\n" +
           stars + "\n" + framed + "\n*               Midi Mapping                  *\n" + framed + "\n" + stars +
           "\n\n\n" + stars + "\n\n----------- Instruments -----------------------\n" + section +
           "  0\t\t  0\t    0\t    3040\n  5\t\t  2\t    0\t    3040\n" + stars +
           "\n\n-------------- Drumsets -----------------------\n" + section + stars +
           "\n\n-------- Backup Instruments -------------------\n" + section + stars +
           "\n\n-------- Backup Drumsets ----------------------\n" + section;
}

// The files hold Windows line ends while the expected text is written with plain ones. The input
// must not contain carriage returns already, or they would be doubled.
std::string WithCrLf(const std::string& text) {
    std::string lines;
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(MemoryView, PrintRunsTheEditorOnTheReportAndRemovesIt) {
    OpenPanel();
    Load(fixture::SmallBank("REPORTBK", 3, {{5, 2}, {0, 0}}), "report");
    OpenView();
    std::string command, file, printed;
    // Stands in for starting the editor. The file is read inside the call because the view removes
    // it afterwards. The lambda refers to locals of this test, so no command may run through it
    // once the body has ended.
    View().SetCommandRunner([&](const std::string& line, HANDLE& process) {
        command = line;
        // Takes what lies between the first and the last quote. In notepad.exe /p "x.txt" the
        // quotes are at 15 and 21, so five characters are taken from position 16.
        file = line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1);
        printed = Text(ReadFile(file));
        // No process is handed back, though the run is reported as started, so the view has to
        // finish and clean up without one to wait for.
        process = nullptr;
        return true;
    });
    Command(ID_VIEW_PRINT_ALL);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(command, "notepad.exe /p \"" + file + "\"");
    // The system keeps the first three characters of the prefix "InsDef".
    EXPECT_EQ(file.rfind(TempFolder() + "Ins", 0), 0u) << file;
    EXPECT_EQ(printed, WithCrLf(ReportOfSmallBank()));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Save to File writes the same text where the user says.
    const std::string saved = TempFolder() + "report-" + Suffix() + ".txt";
    fw::CFileDialogScript files;
    files.Choose(saved);
    Command(ID_VIEW_SAVE_ALL);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_FALSE(files.Requests()[0].open);
    EXPECT_EQ(files.Requests()[0].defaultExt, "txt");
    EXPECT_EQ(files.Requests()[0].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(files.Requests()[0].fileName, "");
    EXPECT_EQ(Text(ReadFile(saved)), WithCrLf(ReportOfSmallBank()));
    DeleteFileA(saved.c_str());

    // A card that cannot be read: the read error, and no editor.
    command.clear();
    Card().FailNext(cardmodel::kRequestReadBlock, kLibraryBlockTries, 0, 1);
    Command(ID_VIEW_PRINT_ALL);
    // The same failure setting gives the block definition message in the fault test; printing
    // reports it as error 6.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"View Memory Error 6 : Can't upload MIDI Mapping."});
    EXPECT_TRUE(command.empty());
}

TEST_F(MemoryView, BlockViewRowsAndItsFiles) {
    WriteRegPrivateProfileString("General", "Expert", "Yes", nullptr);
    OpenPanel();
    Load(fixture::SmallBank("BLOCKBNK", 3, {{0, 0}}), "blocks");
    OpenView();
    Kind(IDC_RADIO_BLOCKS);
    EXPECT_FALSE(List(IDC_LIST_VIEW_MIDI_BANKS).IsWindowVisible());
    EXPECT_TRUE(View().GetDlgItem(IDC_STATIC_VIEW_STRIP).IsWindowVisible());
    const auto types = Rows(IDC_LIST_VIEW_BANKS, 0);
    // Stops the test before the fixed row numbers below could reach past the end of the list.
    ASSERT_GE(types.size(), 9u);
    EXPECT_EQ(types[0], "Memory Size");
    // The size is in thousands of words, not in units of 1024: 4194304 words are 4194.3 kW.
    EXPECT_EQ(List(IDC_LIST_VIEW_BANKS).GetItemText(0, 2), "4194.3 kW");
    EXPECT_EQ(List(IDC_LIST_VIEW_BANKS).GetItemText(0, 3), "0");
    EXPECT_EQ(types[6], "Midi Snd Params (0x10)");
    EXPECT_EQ(types.back(), "End of Mem.");

    // Save MMT: the proposed file and one line per block.
    const std::string mmt = TempFolder() + "mmt-" + Suffix() + ".txt";
    {
        fw::CFileDialogScript files;
        files.Choose(mmt);
        Command(ID_BLOCKS_SAVE_MMT);
        ASSERT_EQ(files.Requests().size(), 1u);
        EXPECT_EQ(files.Requests()[0].defaultExt, "bin");
        EXPECT_EQ(files.Requests()[0].fileName, "c:\\MMT.TXT");
        EXPECT_EQ(files.Requests()[0].filter, "");
    }
    const std::string lines = Text(ReadFile(mmt));
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins. Sizes and addresses appear in decimal and then in hexadecimal, 4096 as 001000.
    EXPECT_EQ(lines.rfind("Block Nb 000,\tType Memory Size,\tSize 4194304 (400000),\tAddress 0000000 (000000)\r\n"
                          "Block Nb 001,\tType Syst. Reserved,\tSize 0004096 (001000),\tAddress 0000000 (000000)\r\n",
                          0),
              0u)
        << lines;
    // The file has one line fewer than the list has rows.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), static_cast<long>(types.size() - 1));
    DeleteFileA(mmt.c_str());

    // Save Blocks: the selected run of rows, each block a file named by its type.
    const std::string folder = "c:\\Tmp\\Dump\\";
    // The folder is fixed, so files left by an earlier run have to go before the dumped names are
    // compared.
    std::filesystem::remove_all(folder);
    List(IDC_LIST_VIEW_BANKS).SelectItem(1);
    // Setting the state directly adds rows 2 and 3 to the selection and keeps row 1, which makes a
    // run of three.
    ListView_SetItemState(List(IDC_LIST_VIEW_BANKS).GetSafeHwnd(), 2, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(List(IDC_LIST_VIEW_BANKS).GetSafeHwnd(), 3, LVIS_SELECTED, LVIS_SELECTED);
    // The first save finds no folder and must not create one. The second, with the folder in
    // place, writes the files.
    Command(ID_BLOCKS_SAVE);
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::create_directories(folder);
    Command(ID_BLOCKS_SAVE);
    // Row 1 is the system's reserved block, which is never dumped.
    std::vector<std::string> dumped;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        dumped.push_back(entry.path().filename().string());
    // A directory is listed in no guaranteed order, so the names are sorted before the comparison.
    std::sort(dumped.begin(), dumped.end());
    EXPECT_EQ(dumped, (std::vector<std::string>{"Mem. Map. Table", "Midi Map. Table"}));
    std::vector<uint16_t> map(0x100);
    ASSERT_TRUE(Card().ReadWords(0x1000, 0x100, map.data()));
    const std::vector<uint8_t> bytes = ReadFile(folder + "Mem. Map. Table");
    // The dump is the raw memory: 0x100 words from 0x1000 take two bytes each, 0x200 in all, with
    // nothing added around them.
    ASSERT_EQ(bytes.size(), 0x200u);
    EXPECT_EQ(std::memcmp(bytes.data(), map.data(), bytes.size()), 0);
    std::filesystem::remove_all("c:\\Tmp");
}

} // namespace
