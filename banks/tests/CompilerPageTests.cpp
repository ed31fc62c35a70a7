// The Bank Compiler page with real windows against the virtual card: lists imported
// through the converter thread, instruments added and deleted, descriptions saved,
// compiled by the toolkit's worker and loaded through the Bank Downloader page. The
// instruments are the real ones of the Fluid R3 GS fixture, unpacked from its extracted
// description by bankc.
#include <gtest/gtest.h>

#include <fw/FileDialogScript.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bankc.h"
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

// The shared box's only button when it shows OK alone.
constexpr UINT kOkButton = 108;

// Gives the tests one unpacked collection, shared by the suite and made once, and a fresh folder
// for each test holding three of its instruments. The helpers drive the page as a user would,
// through commands, row clicks and dropped files. Call OpenPage first, since the others reach into
// the page's window.
class CompilerPage : public CPanelTest {
protected:
    // The fixture's description, kept by the extraction and unpacked into its files.
    static void SetUpTestSuite() {
        fixture_ = new CTestFolder("compiler-fixture");
        const std::string dls = fixture_->File("gs.dls");
        // The extraction works on a copy, because its results are written beside it into the
        // suite's own folder.
        std::filesystem::copy_file(QUADREL_DLS_FIXTURE, dls);
        const bankc::Writer quiet = [](const std::string&) {};
        // The switch keeps the description gs.94K, which the next run unpacks. The order is
        // therefore fixed, and a failure here leaves the function before unpacking.
        ASSERT_EQ(bankc::Run({"--keep-description", dls, fixture_->File("gs.94b")}, quiet, quiet, false), 0);
        ASSERT_EQ(bankc::Run({"unpack", fixture_->File("gs.94K"), fixture_->File("unpacked")}, quiet, quiet, false), 0);
    }
    static void TearDownTestSuite() {
        delete fixture_;
        fixture_ = nullptr;
    }
    // The closing separator is part of the result, so callers append a bare file name.
    static std::string Unpacked() { return fixture_->File("unpacked\\"); }

    // The base is set up first, then the folder is filled with the instruments p120b1, p121b1 and
    // p122b1.
    void SetUp() override {
        CPanelTest::SetUp();
        folder_ = std::make_unique<CTestFolder>("compiler");
        for (const char* file : {"p120b1.94i", "p121b1.94i", "p122b1.94i"})
            std::filesystem::copy_file(Unpacked() + file, folder_->File(file));
        // The waves come along because the lists written by WriteList name this same folder for
        // $pcm as well as for $ins.
        for (const auto& entry : std::filesystem::directory_iterator(Unpacked()))
            if (entry.path().extension() == ".wav")
                std::filesystem::copy_file(entry.path(), folder_->File(entry.path().filename().string()));
    }
    // The base is torn down first, so the folder outlives the panel's use of its files.
    void TearDown() override {
        CPanelTest::TearDown();
        folder_.reset();
    }
    void OpenPage() {
        OpenPanel();
        panel_->SetActivePage(tessaly::CMainPanel::kCompilerPage);
        ASSERT_TRUE(Page().IsWindow());
    }
    tessaly::CCompileBanksPanel& Page() { return panel_->Compiler(); }
    fw::CListView List(int id) { return fw::CListView(Page().GetDlgItem(id)); }
    std::vector<std::string> Rows(int id, int column = 0) { return ListRows(List(id), column); }
    void Click(int id, int row) { ClickRow(Page(), id, row); }
    // SendMessage returns after the page has handled the command, so a test can check the outcome
    // on its next line. Work handed to another thread may still be running then.
    void Command(UINT id) { Page().SendMessage(WM_COMMAND, id, 0); }
    bool LoadEnabled() { return Page().GetDlgItem(IDC_BUTTON_EDITOR_LOAD).IsWindowEnabled(); }
    void Drop(const std::vector<std::string>& paths) {
        Page().SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
    }
    // Writes `lines` after a map header naming the test's folder into list `name`.
    std::string WriteList(const std::string& name, const std::string& lines) {
        const std::string path = folder_->File(name);
        const std::string text = "$ins " + folder_->Path() + "\n$pcm " + folder_->Path() + "\n" + lines;
        WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }
    // Imports a list as a drop does, answering the converter's notice, and waits for the end.
    void Import(const std::string& list) {
        // The answer has to be in place before the drop, since the converter's notice would
        // otherwise wait for a click.
        AnswerMessageBoxes({kOkButton});
        Drop({list});
        // The converter runs on its own thread, so this loop keeps handling messages while it
        // waits. It gives up after 6000 turns of 10 ms, about a minute, and the check below then
        // fails.
        for (int waited = 0; Page().Converting() && waited < 60000; waited += 10) {
            PumpMessages();
            Sleep(10);
        }
        ASSERT_FALSE(Page().Converting());
    }
    // Adds file row `row` through dialog 226 with its upper and lower left choices.
    bool Add(int row, int upper, int lowerLeft) {
        // The row is chosen first, because Add works on the selected instrument and refuses
        // without one.
        Click(IDC_LIST_EDITOR_FILES, row);
        return AnswerWhileShown(
            [&](HWND window) {
                // A window without the upper combo box is not the awaited dialog; false keeps the
                // wait going.
                if (!GetDlgItem(window, IDC_COMBO_CHOICE_UPPER))
                    return false;
                // Setting a selection by message sends the dialog no change notice, so the choice
                // has to be picked up when OK is handled. The values are zero-based list
                // positions.
                SendDlgItemMessageA(window, IDC_COMBO_CHOICE_UPPER, CB_SETCURSEL, static_cast<WPARAM>(upper), 0);
                SendDlgItemMessageA(window, IDC_COMBO_CHOICE_LOWER, CB_SETCURSEL, static_cast<WPARAM>(lowerLeft), 0);
                SendMessageA(window, WM_COMMAND, IDOK, 0);
                return true;
            },
            [&] { Command(IDC_BUTTON_EDITOR_ADD); });
    }
    // Finds the row by name, so tests do not depend on the order in which the folder is listed; -1
    // means the name is not there.
    int FileRow(const std::string& name) {
        const auto rows = Rows(IDC_LIST_EDITOR_FILES);
        const auto found = std::find(rows.begin(), rows.end(), name);
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }

    static CTestFolder* fixture_;
    std::unique_ptr<CTestFolder> folder_;
};

CTestFolder* CompilerPage::fixture_ = nullptr;

TEST_F(CompilerPage, ImportAddDeleteSaveCompileLoadEndToEnd) {
    OpenPage();
    // The pair after $ins is program, then bank: 5,0 puts p121b1 at program 5 of bank 0.
    const std::string list = WriteList("piano.94l", "p120b1\t\t$ins\t0,0\np121b1\t\t$ins\t5,0\n");
    // Put in place before the import so that a file dialog, if one were opened, would be recorded
    // here.
    fw::CFileDialogScript files;
    Import(list);
    // "Auto-find .94k filename" is on: no dialog, the description beside the list.
    EXPECT_TRUE(files.Requests().empty());
    EXPECT_EQ(Page().CurrentPath(), folder_->File("piano.94k"));
    EXPECT_EQ(BoxTexts().size(), 1u);  // the converter's notice alone
    EXPECT_EQ(Page().GetDlgItemText(IDC_STATIC_EDITOR_STATUS), "Done...");
    // The five letters of piano are padded with blanks to eight, and the bank carries the same
    // padded name on the card further down.
    EXPECT_EQ(Page().GetDlgItemText(IDC_EDIT_EDITOR_NAME), "piano   ");
    EXPECT_EQ(Rows(IDC_LIST_EDITOR_BANKS), std::vector<std::string>{"  000"});
    EXPECT_EQ(Rows(IDC_LIST_EDITOR_PROGRAMS), (std::vector<std::string>{"000", "005"}));
    // The three instruments are listed; the waves in the same folder are not.
    EXPECT_EQ(Rows(IDC_LIST_EDITOR_FILES).size(), 3u);

    ResetBoxes();
    // Upper choice 0 and lower choice 9 give program 9 in the bank shown, which is bank 0.
    ASSERT_TRUE(Add(FileRow("p122b1.94i"), 0, 9));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Rows(IDC_LIST_EDITOR_PROGRAMS), (std::vector<std::string>{"000", "005", "009"}));
    EXPECT_TRUE(Page().Modified());
    EXPECT_FALSE(LoadEnabled());
    Click(IDC_LIST_EDITOR_PROGRAMS, 0);
    Command(IDC_BUTTON_EDITOR_DELETE);
    EXPECT_EQ(Rows(IDC_LIST_EDITOR_PROGRAMS), (std::vector<std::string>{"005", "009"}));
    // Adding and deleting both turn Load off, as the compiled bank would no longer match the
    // description. Saving is not enough to bring it back; compiling is.
    EXPECT_FALSE(LoadEnabled());
    Command(ID_EDITOR_SAVE);
    EXPECT_FALSE(Page().Modified());

    Command(IDC_BUTTON_EDITOR_COMPILE);
    // The description was saved just before, so Compile has nothing to ask.
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Page().CompiledPath(), folder_->File("piano.94b"));
    EXPECT_TRUE(LoadEnabled());
    Command(IDC_BUTTON_EDITOR_LOAD);
    EXPECT_EQ(panel_->GetActiveIndex(), tessaly::CMainPanel::kDownloaderPage);
    ASSERT_EQ(panel_->Downloader().Caps().slots[0].name, "piano   ");
    // The card holds what was left after the edits: program 0 is gone, 5 came from the list and 9
    // from the dialog.
    EXPECT_EQ(CardPrograms(0), (std::set<std::pair<int, int>>{{5, 0}, {9, 0}}));
}

TEST_F(CompilerPage, RealCollectionRoundTripLoadsOneProgramFewer) {
    OpenPage();
    // This list lies in the suite's shared folder, so the description and the bank made from it
    // land there too.
    const std::string list = Unpacked() + "gs.94l";
    Import(list);
    ASSERT_EQ(Page().CurrentPath(), Unpacked() + "gs.94k");
    const auto banks = Rows(IDC_LIST_EDITOR_BANKS);
    ASSERT_FALSE(banks.empty());
    Click(IDC_LIST_EDITOR_BANKS, 0);
    ASSERT_FALSE(Rows(IDC_LIST_EDITOR_PROGRAMS).empty());
    // Program and bank are noted before the deletion, to look for that pair on the card
    // afterwards. stoi skips the blanks that lead a bank row.
    const int program = std::stoi(Rows(IDC_LIST_EDITOR_PROGRAMS)[0]);
    const int bank = std::stoi(banks[0]);
    Click(IDC_LIST_EDITOR_PROGRAMS, 0);
    ResetBoxes();
    Command(IDC_BUTTON_EDITOR_DELETE);
    // Compile asks to save the change first.
    AnswerMessageBoxes({kYesButton});
    Command(IDC_BUTTON_EDITOR_COMPILE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The soundbank description " + Unpacked() +
                                                   "gs.94k has been modified. Do you wish to save it?"});
    EXPECT_FALSE(Page().Modified());
    Command(IDC_BUTTON_EDITOR_LOAD);
    const auto loaded = CardPrograms(0);
    // The deleted program is the one missing: 31 pairs remain, and the next check makes sure the
    // chosen one is not among them.
    EXPECT_EQ(loaded.size(), 31u);
    EXPECT_EQ(loaded.count({program, bank}), 0u);
    // Both files were made in the shared folder and would otherwise be there for later tests.
    std::filesystem::remove(Unpacked() + "gs.94k");
    std::filesystem::remove(Unpacked() + "gs.94b");
}

TEST_F(CompilerPage, PrioritiesAboveTheRangeAreSavedAs127AndShownAs0) {
    OpenPage();
    fw::CFileDialogScript files;
    // The path is supplied before New, which asks for a file name at once through a save dialog,
    // hence open is false.
    files.Choose(folder_->File("new.94k"));
    Command(ID_EDITOR_NEW);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_FALSE(files.Requests()[0].open);
    EXPECT_EQ(files.Requests()[0].filter, "Sound Bank Editor Files (*.94k)|*.94k||");
    EXPECT_EQ(Page().GetDlgItemText(IDC_EDIT_EDITOR_NAME), "new");
    // Setting the text makes the edit control notify its parent as typing does, and that marks the
    // description as modified.
    Page().SetDlgItemText(IDC_EDIT_EDITOR_PRIORITY, "200");
    EXPECT_TRUE(Page().Modified());
    Command(ID_EDITOR_SAVE);
    std::string name;
    int priority = 0;
    // Reads the file back from disk, so the limit is checked in what was stored and not in what
    // the box shows.
    ASSERT_TRUE(Page().Description().Read94KFile(folder_->File("new.94k"), name, priority));
    EXPECT_EQ(priority, 127);

    // A description whose stored priority is above 127 shows 0.
    std::vector<uint8_t> bytes = ReadFile(folder_->File("new.94k"));
    // The priority sits at byte 16. Patching it is the way to get 200 into a file, because saving
    // would turn it into 127.
    bytes[16] = 200;
    WriteFile(folder_->File("high.94k"), bytes);
    // A dropped .94k opens directly, without the converter, so there is nothing to wait for.
    Drop({folder_->File("high.94k")});
    EXPECT_EQ(Page().CurrentPath(), folder_->File("high.94k"));
    EXPECT_EQ(Page().GetDlgItemText(IDC_EDIT_EDITOR_PRIORITY), "0");
}

TEST_F(CompilerPage, RefusalsOfTheParts) {
    OpenPage();
    // Nothing open: Compile fails at saving.
    ResetBoxes();
    // Compile saves first, and with no description open that step already fails, so the error is
    // about saving.
    Command(IDC_BUTTON_EDITOR_COMPILE);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error 10 : Error while saving current bank ! Can't compile..."});
    // Dropped files that are no description nor list; the capitals are not taken.
    ResetBoxes();
    const std::string wave = folder_->File("x.wav"), capitals = folder_->File("X.94K");
    Drop({wave, capitals});
    // Every refused path gets its own box, in the order of the drop, and nothing is opened.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Memory Manager Error 2: File " + wave +
                                  " is not compatible with Quadrel Series sound bank format.",
                              "Memory Manager Error 2: File " + capitals +
                                  " is not compatible with Quadrel Series sound bank format."}));
    EXPECT_TRUE(Page().CurrentPath().empty());
    // An instrument in MIDI bank 128 cannot be shown.
    Import(WriteList("high.94l", "p120b1 $ins 0,128\n"));
    const std::vector<std::string> boxes = BoxTexts();
    // The first box is the converter's notice and the second the page's error: the conversion
    // itself ends, and the bank number 128 is refused when the result is shown. The two refusals
    // of the earlier drop are no longer in the record.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Error 1 : Error while parsing MIDI banks (Bank " + folder_->File("high.94k") + ").");
    // Nothing chosen: Add and Delete refuse.
    ResetBoxes();
    // Clears the selection, which the import may have left on a row.
    List(IDC_LIST_EDITOR_FILES).SelectItem(-1);
    Command(IDC_BUTTON_EDITOR_ADD);
    List(IDC_LIST_EDITOR_PROGRAMS).SelectItem(-1);
    Command(IDC_BUTTON_EDITOR_DELETE);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error 5 : Please select an instrument to add...",
                                                     "Error 14 : Please select an instrument to delete..."}));
}

TEST_F(CompilerPage, LoadIsEnabledAfterAFailedCompileAndTheChangeIsAskedAbout) {
    OpenPage();
    fw::CFileDialogScript files;
    files.Choose(folder_->File("empty.94k"));
    Command(ID_EDITOR_NEW);
    // A bank that cannot be written fails the compile; Load is offered all the same.
    Command(ID_EDITOR_AUTO_94B);
    // The folder named missing is never created, so the bank cannot be written there. With
    // automatic naming switched off, Compile asks for this path.
    const std::string nowhere = folder_->File("missing\\empty.94b");
    files.Choose(nowhere);
    ResetBoxes();
    Command(IDC_BUTTON_EDITOR_COMPILE);
    // The first request came from New, the second from Compile.
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_EQ(files.Requests()[1].filter, "Sound Bank Files (*.94b)|*.94b||");
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    // The toolkit may report boxes of its own before, so just the last one is compared.
    EXPECT_EQ(boxes.back(),
              "Error 11 : Error while compiling bank " + folder_->File("empty.94k") + " into " + nowhere + "...");
    EXPECT_TRUE(LoadEnabled());
    // A change after the failed compile turns Load off again, and leaves the description modified
    // for the question below.
    ASSERT_TRUE(Add(FileRow("p120b1.94i"), 0, 3));
    EXPECT_FALSE(LoadEnabled());
    // Leaving the page asks about the change; No leaves the file as it was.
    AnswerMessageBoxes({kNoButton});
    panel_->SetActivePage(tessaly::CMainPanel::kDownloaderPage);
    // Switching the page raises a single question, and answering No lets the switch go on without
    // saving.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
              "The soundbank description " + folder_->File("empty.94k") + " has been modified. Do you wish to save it?");
}

} // namespace
