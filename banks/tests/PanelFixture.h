// What the in-process tests of the bank manager's windows share: the virtual card on a
// thread of the test program with US English texts, a settings root of each test's own,
// message boxes answered by script, and the main panel opened and closed as a user does.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "DspLibrary.h"
#include "MainPanel.h"
#include "SharedBoxes.h"
#include "card/VirtualCard.h"

namespace tessaly_test {

using quadrel_test::Suffix;

card::VirtualCard& Card();

// The system's temporary folder, with its backslash.
std::string TempFolder();
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// Pendrel tries a block read this many times before it gives up.
constexpr uint32_t kLibraryBlockTries = 10;

// The shared message box's first and second buttons: Yes and No of a Yes/No box.
constexpr UINT kYesButton = 108;
constexpr UINT kNoButton = 105;

// The texts of every message box shown since the script was set.
std::vector<std::string> BoxTexts();
// A fresh script: every box is closed at once and recorded from now on.
void ResetBoxes();
// Boxes answered in turn with these buttons, then closed.
void AnswerMessageBoxes(const std::vector<UINT>& answers);
// Handles the messages waiting for this thread's windows (posted "memory changed").
void PumpMessages();

// Runs `open`, which shows a dialog modally, and from inside its loop offers each window
// of this thread to `answer` every 20 ms until `answer` returns true (it has acted).
// Returns whether it acted.
bool AnswerWhileShown(const std::function<bool(HWND window)>& answer, const std::function<void()>& open);

// What dialog 187 offered when a test answered it.
struct PriorityAnswer {
    int choose = 0;
    int entries = -1;
    int preset = -1;  // the preselected entry, -1 for none
    bool seen = false;
};
// Runs `open`, which shows dialog 187 modally; from inside its loop picks entry `choose`
// of its drop-down as a user would.
PriorityAnswer AnswerPriority(int choose, const std::function<void()>& open);
// Dialog 187 through the Bank Downloader page for slot row `row`.
PriorityAnswer ChangePriority(tessaly::CMemoryManager& page, int row, int choose);

// A folder of the test's own in the temporary folder, removed with the object.
class CTestFolder {
public:
    explicit CTestFolder(const std::string& name);
    ~CTestFolder();
    // A path in the folder (Windows separators).
    std::string File(const std::string& name) const { return path_ + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The texts of one column of a list, row by row.
std::vector<std::string> ListRows(const fw::CListView& list, int column = 0);
// A click on row `row` of list `id` of `owner`, as the list reports it to its owner.
void ClickRow(const fw::CWindow& owner, int id, int row);

// A shell drop of `paths` (the receiver frees it with DragFinish).
HGLOBAL DropOf(const std::vector<std::string>& paths);

// The (program, MIDI bank) pairs the card's MIDI mapping table gives slot `slot`.
std::set<std::pair<int, int>> CardPrograms(unsigned slot);

class CPanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void OpenPanel();
    // Closes the window first, as the user does, so the pages' closing handlers run
    // (the sheet's destructor alone runs none).
    void ClosePanel();

    std::string root_, productKey_;
    tessaly::CDspLibrary dsp_;
    std::unique_ptr<tessaly::CMainPanel> panel_;
};

} // namespace tessaly_test
