// Dialog 228, the start-up banks, with real windows: opened modeless so a test can give
// it commands as its menu would, and once from the Bank Downloader page as a user does.
#include <gtest/gtest.h>

#include <fw/FileDialogScript.h>

#include <string>
#include <vector>

#include "BankFixture.h"
#include "Lumora.h"
#include "PanelFixture.h"
#include "StartupBanksDialog.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace {

using namespace tessaly_test;

const std::string kFull = "Can't load more than 8 startup banks.";

// Holds the dialog modeless, so a test can read the list, the menu checks and the stored settings
// between two commands. Slots are stored before Open, because the dialog shows what the settings
// hold when it opens.
class StartupBanks : public CPanelTest {
protected:
    // The dialog goes first, while what the base fixture has set up still exists.
    void TearDown() override {
        dialog_.reset();
        CPanelTest::TearDown();
    }
    // Writes straight to the settings, past the dialog's own rules, so a test can leave gaps
    // between slots or put a file in slot 0.
    static void Store(int slot, const std::string& name, int priority) {
        WriteRegPrivateProfileString("Startup Banks", tessaly::StartupNameKey(slot).c_str(), name.c_str(), nullptr);
        WriteRegPrivateProfileString("Startup Banks", tessaly::StartupPriorityKey(slot).c_str(),
                                     std::to_string(priority).c_str(), nullptr);
    }
    // The fallback text tells a setting that is not there from one that is stored.
    static std::string Stored(const std::string& name) {
        return tessaly::ReadSetting("Startup Banks", name.c_str(), "(absent)");
    }
    // Assigning a new dialog deletes an earlier one, so a test can open it again to see what was
    // stored. A failed assertion ends Open alone, not the calling test.
    void Open() {
        dialog_ = std::make_unique<tessaly::CStartupBanksDialog>();
        ASSERT_TRUE(dialog_->Create());
    }
    // A zero high word and a zero lParam are what Windows sends for a menu choice. SendMessage
    // returns after the command is handled, so the next line can check its effect.
    void Command(UINT id) { dialog_->SendMessage(WM_COMMAND, id, 0); }
    fw::CListView List() { return fw::CListView(dialog_->GetDlgItem(IDC_LIST_STARTUP_BANKS)); }
    std::vector<std::string> Rows(int column) { return ListRows(List(), column); }
    bool Checked(UINT id) {
        return (GetMenuState(dialog_->MenuBar().GetMenu(), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    std::unique_ptr<tessaly::CStartupBanksDialog> dialog_;
};

// Slot numbers go on from the rows given: one row in is followed by "None (1)" to "None (7)".
std::vector<std::string> NoneRowsFrom(std::vector<std::string> rows) {
    for (size_t slot = rows.size(); slot < 8; ++slot)
        rows.push_back("None (" + std::to_string(slot) + ")");
    return rows;
}

// Slots 1 and 3 move to rows 0 and 1 with their priorities, and 65535 is shown as "Auto". No slot
// holds "Reserved", so the menu item for no default bank is checked. The compaction is in the
// dialog alone until it is confirmed, so after Cancel slot 0 is still absent from the settings.
TEST_F(StartupBanks, StoredSlotsAreShownCompacted) {
    Store(1, "c:\\banks\\a.94b", 12);
    Store(3, "c:\\banks\\b.94b", 65535);
    Open();
    EXPECT_EQ(dialog_->GetWindowText(), "Startup Banks Configuration");
    EXPECT_EQ(Rows(0), NoneRowsFrom({"c:\\banks\\a.94b (0)", "c:\\banks\\b.94b (1)"}));
    EXPECT_EQ(Rows(1), (std::vector<std::string>{"12", "Auto", "--", "--", "--", "--", "--", "--"}));
    EXPECT_FALSE(Checked(ID_STARTUP_CLOSE_ONCE));
    EXPECT_TRUE(Checked(ID_STARTUP_NO_DEFAULT));
    // Cancel keeps the stored slots as they were.
    dialog_->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Stored("Name Startup Bank Nb 0"), "(absent)");
    EXPECT_EQ(Stored("Name Startup Bank Nb 1"), "c:\\banks\\a.94b");
}

TEST_F(StartupBanks, AddedBankIsStoredLowerCasedWithAutoOnOkAndTheEighthIsRefused) {
    // "Reserved" stands for the default bank and takes one of the eight slots, so with six files
    // slot 7 is the one left free.
    Store(0, "Reserved", 0);
    for (int slot = 1; slot < 7; ++slot)
        Store(slot, "c:\\b\\" + std::to_string(slot) + ".94b", slot);
    Open();
    EXPECT_EQ(Rows(0)[0], "Default GM/GS bank (0)");
    EXPECT_FALSE(Checked(ID_STARTUP_NO_DEFAULT));
    // The script has to exist before the command, which opens the file dialog and returns after it
    // is answered.
    fw::CFileDialogScript files;
    files.Choose("C:\\Banks\\Piano.94B");
    Command(ID_STARTUP_ADD);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].filter, "Sound Bank Files (*.94b)|*.94b||");
    EXPECT_EQ(files.Requests()[0].defaultExt, "94b");
    // Nothing selected: the dialog starts from slot 0, the default bank, so in "c:\".
    EXPECT_EQ(files.Requests()[0].initialFolder, "c:\\");
    EXPECT_EQ(List().GetItemText(7, 0), "c:\\banks\\piano.94b (7)");
    EXPECT_EQ(List().GetItemText(7, 1), "Auto");
    EXPECT_EQ(List().GetSelectedItem(), 7);

    // Seven banks and the default bank: the eighth is refused before any file dialog.
    Command(ID_STARTUP_ADD);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kFull});
    EXPECT_EQ(files.Requests().size(), 1u);

    // Leaving through the menu stores the slots as OK does, with "Auto" written as the number
    // 65535.
    Command(ID_STARTUP_EXIT);
    EXPECT_FALSE(dialog_->IsWindow());
    EXPECT_EQ(Stored("Name Startup Bank Nb 7"), "c:\\banks\\piano.94b");
    EXPECT_EQ(Stored("Priority Startup Bank Nb 7"), "65535");
    EXPECT_EQ(Stored("Name Startup Bank Nb 0"), "Reserved");
}

TEST_F(StartupBanks, AddStartsInTheSelectedBanksFolder) {
    Store(0, "c:\\banks\\a.94b", 1);
    Store(1, "d:\\more\\b.94b", 2);
    Open();
    List().SelectItem(1);
    fw::CFileDialogScript files;
    files.Cancel();
    Command(ID_STARTUP_ADD);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].initialFolder, "d:\\more\\");
    EXPECT_EQ(files.Requests()[0].fileName, "b.94b");
    EXPECT_EQ(Rows(0), NoneRowsFrom({"c:\\banks\\a.94b (0)", "d:\\more\\b.94b (1)"}));
}

TEST_F(StartupBanks, DeleteRefusesTheDefaultBankAndCompactsTheRest) {
    Store(0, "Reserved", 0);
    Store(1, "c:\\a.94b", 3);
    Store(2, "c:\\b.94b", 4);
    Open();
    // No selection and the default bank are refused with different messages. Neither changes the
    // list, so row 1 is still a.94b when it is deleted below.
    List().SelectItem(-1);
    Command(ID_STARTUP_DELETE);
    List().SelectItem(0);
    Command(ID_STARTUP_DELETE);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Please select a bank to delete.",
                              "Sorry, you can't delete the default GM/GS bank. See \"Options / Don't load Default "
                              "GM/GS bank at startup\" menu."}));
    List().SelectItem(1);
    Command(ID_STARTUP_DELETE);
    EXPECT_EQ(Rows(0), NoneRowsFrom({"Default GM/GS bank (0)", "c:\\b.94b (1)"}));
    // The priority moves up with its bank: 4 was stored for slot 2, which is now row 1.
    EXPECT_EQ(Rows(1)[1], "4");
}

TEST_F(StartupBanks, PriorityOfAnAutoBankStartsWithNothingChosen) {
    Store(0, "c:\\a.94b", 65535);
    Open();
    List().SelectItem(-1);
    Command(ID_STARTUP_EDIT_PRIORITY);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select a bank to change priority."});
    List().SelectItem(0);
    const PriorityAnswer answer = AnswerPriority(42, [&] { Command(ID_STARTUP_EDIT_PRIORITY); });
    EXPECT_TRUE(answer.seen);
    // A preset of -1 is the absence of a selection: 65535 is not turned into one of the choices.
    EXPECT_EQ(answer.preset, -1);
    EXPECT_EQ(List().GetItemText(0, 1), "42");
    dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Stored("Priority Startup Bank Nb 0"), "42");
}

TEST_F(StartupBanks, DefaultBankOptionAsksThenMovesTheSlots) {
    Store(0, "Reserved", 0);
    Store(1, "c:\\a.94b", 3);
    Open();
    // No to the warning changes nothing.
    AnswerMessageBoxes({kNoButton});
    Command(ID_STARTUP_NO_DEFAULT);
    EXPECT_EQ(Rows(0)[0], "Default GM/GS bank (0)");
    EXPECT_FALSE(Checked(ID_STARTUP_NO_DEFAULT));
    AnswerMessageBoxes({kYesButton});
    Command(ID_STARTUP_NO_DEFAULT);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // A search limited to position 0 compares the beginning alone, so the rest of the warning is
    // not fixed here.
    EXPECT_EQ(BoxTexts()[0].rfind("WARNING : When this option is checked", 0), 0u);
    EXPECT_EQ(Rows(0), NoneRowsFrom({"c:\\a.94b (0)"}));
    EXPECT_TRUE(Checked(ID_STARTUP_NO_DEFAULT));
    // Turned off again, the default bank comes back in slot 0, without a question.
    ResetBoxes();
    Command(ID_STARTUP_NO_DEFAULT);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Rows(0), NoneRowsFrom({"Default GM/GS bank (0)", "c:\\a.94b (1)"}));
    EXPECT_FALSE(Checked(ID_STARTUP_NO_DEFAULT));
}

TEST_F(StartupBanks, DefaultBankCannotComeBackWithEightBanks) {
    // Files take all eight slots and none holds "Reserved", so the default bank is off from the
    // start and has no slot to return to.
    for (int slot = 0; slot < 8; ++slot)
        Store(slot, "c:\\b\\" + std::to_string(slot) + ".94b", slot);
    Open();
    EXPECT_TRUE(Checked(ID_STARTUP_NO_DEFAULT));
    Command(ID_STARTUP_NO_DEFAULT);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kFull});
    EXPECT_TRUE(Checked(ID_STARTUP_NO_DEFAULT));
    EXPECT_EQ(List().GetItemText(0, 0), "c:\\b\\0.94b (0)");
}

TEST_F(StartupBanks, CloseOnceLoadedIsWrittenAtOnceEvenWhenCancelled) {
    Open();
    Command(ID_STARTUP_CLOSE_ONCE);
    EXPECT_TRUE(Checked(ID_STARTUP_CLOSE_ONCE));
    EXPECT_EQ(Stored("Close Once Banks Loaded"), "Yes");
    dialog_->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Stored("Close Once Banks Loaded"), "Yes");
    // A new dialog reads the setting back, so the check mark now comes from the stored value.
    Open();
    EXPECT_TRUE(Checked(ID_STARTUP_CLOSE_ONCE));
    Command(ID_STARTUP_CLOSE_ONCE);
    EXPECT_EQ(Stored("Close Once Banks Loaded"), "No");
}

TEST_F(StartupBanks, BankDownloaderPageShowsTheNewConfigurationOnceTheDialogCloses) {
    OpenPanel();
    auto& page = panel_->Downloader();
    const fw::CListView startup(page.GetDlgItem(IDC_LIST_STARTUP));
    EXPECT_EQ(startup.GetItemCount(), 0);
    // The user adds a bank and presses OK.
    const bool confirmed = AnswerWhileShown(
        [](HWND window) {
            // The configure command does not return until the dialog has closed, so the dialog is
            // answered from this callback while it is shown. False means that the window is not
            // the one awaited.
            if (!GetDlgItem(window, IDC_LIST_STARTUP_BANKS))
                return false;
            fw::CFileDialogScript files;
            files.Choose("c:\\startup\\new.94b");
            SendMessageA(window, WM_COMMAND, ID_STARTUP_ADD, 0);
            SendMessageA(window, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] { page.SendMessage(WM_COMMAND, ID_STARTUP_CONFIGURE, 0); });
    EXPECT_TRUE(confirmed);
    ASSERT_EQ(startup.GetItemCount(), 1);
    // The page puts the file name first and then the folder in brackets, without its last
    // backslash.
    EXPECT_EQ(startup.GetItemText(0, 0), "new.94b (c:\\startup)");
}

} // namespace
