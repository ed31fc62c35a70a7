// The exclusion service and the port test against the virtual card: Lumora opens the
// Ondrix driver, which asks the card's register over the card's pipe.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CardServer.h"
#include "DialogTestSupport.h"
#include "RegisterClient.h"
#include "TextFitCheck.h"
#include "lumora_res.h"

using lumora_test::ScriptedTest;
using lumora_test::Shown;
using lumora_test::ShownDialogs;
using lumora_test::Script;

namespace {

// The port test's message is compared whole as kQuestionStart, the busy lines, then kQuestionEnd.
// Over the card each line brings its own newline at the end and none in front, so the first name
// follows the colon directly and the closing full stop starts a line of its own.
const char* kQuestionStart = "Some Midi/Wave devices using the Digital Signal Processor are still playing :";
const char* kQuestionEnd =
    ".\nPlease Close this(those) device(s) and Retry."
    "\nIgnoring this message may cause the sound board to crash (Hard Reset needed)";

// The last argument picks mode 1, which asks the card's register through the driver; mode 0,
// covered in ExclusionTests.cpp, opens wave devices instead. The counters are left out here, so
// both pointers are null. TRUE means the caller may go on.
BOOL PortTest() {
    return TestDSPPorts("Ardel 9407, Wave nb", "Ardel 9407, Wave Record", "", "", TRUE, nullptr, nullptr, 1);
}

// A card of its own per test, served on a thread of this process.
class WithCard : public ScriptedTest {
protected:
    // The order matters: the base class sets the product key and the script first, and the server
    // must listen before card_ can open the pipe. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ScriptedTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keep the pipe apart from that of another test or of a second
        // run at the same time, for example quadrel-lumora-FreePortsAskNothing-1234.
        pipe_ = std::string("\\\\.\\pipe\\quadrel-lumora-") + info->name() + "-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
        // The driver takes its pipe name from this variable, so it has to be set before the test
        // body makes its first library call.
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
        ASSERT_TRUE(card_.Open(pipe_)) << GetLastError();
    }
    void TearDown() override {
        // A null value deletes the variable, so the next test in this process cannot inherit a
        // pipe that is gone. This also cleans up after a test that pointed it elsewhere.
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
        server_.Stop();
        ScriptedTest::TearDown();
    }
    // A failed ASSERT in this helper, as in SetBusyPorts, returns from the helper only: the
    // failure is recorded, but the calling test carries on with the card's old state.
    void SetConfiguration(card::Configuration configuration) { ASSERT_EQ(card_.SetConfiguration(configuration), 0u); }
    void SetBusyPorts(uint8_t ports) { ASSERT_EQ(card_.SetBusyPorts(ports), 0u); }
    // Reads the count through the test's own connection, not through Lumora, so it checks what the
    // card holds independently of what the library returned. It uses EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    uint32_t Registrations(uint16_t id) {
        card::RegisterSnapshot snapshot;
        EXPECT_EQ(card_.State(snapshot), 0u);
        const auto found = snapshot.running.find(id);
        // An id missing from the snapshot counts as zero registrations, so callers need not tell
        // "never registered" from "released".
        return found == snapshot.running.end() ? 0 : found->second;
    }
    const std::string& Pipe() const { return pipe_; }

private:
    // The declaration order is needed: server_ is built from virtualCard_, which must therefore be
    // initialised first and be destroyed after it.
    card::VirtualCard virtualCard_{1};
    card::CCardServer server_{virtualCard_};
    card::CRegisterClient card_;
    std::string pipe_;
};

class CardProtection : public WithCard {};
class CardPortTest : public WithCard {};

// Plays the user at this thread's real message box: waits for it, runs `beforeClick`,
// then clicks Butt2 (Retry); later boxes get Butt1 (Abort). Counts the boxes seen.
class CUserAtTheBox {
public:
    // Construct this on the thread that will show the box, and before the call that shows it: the
    // constructor records the current thread id, and that call blocks until the box is answered.
    // beforeClick runs on the worker thread.
    explicit CUserAtTheBox(std::function<void()> beforeClick)
        : thread_(GetCurrentThreadId()), beforeClick_(std::move(beforeClick)), worker_([this] { Watch(); }) {}
    // The worker sees stop_ on its next round, normally within about 10 ms. The join is required,
    // since destroying a std::thread that is still joinable ends the process.
    ~CUserAtTheBox() {
        stop_ = true;
        worker_.join();
    }
    int Boxes() const { return boxes_; }

private:
    // EnumThreadWindows calls this for each top-level window of the thread; returning FALSE ends
    // the search with the handle stored through `found`. "#32770" is the window class of Windows
    // dialogs, and asking for the second button passes over dialogs without a Retry.
    static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
        char kind[16] = {};
        GetClassNameA(window, kind, sizeof(kind));
        if (std::string(kind) == "#32770" && IsWindowVisible(window) && GetDlgItem(window, IDC_MESSAGE_BUTTON2)) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }
    void Watch() {
        // Remembers the box already answered. It can stay visible for some rounds after the click
        // is posted, and without this check it would be counted and clicked again.
        HWND last = nullptr;
        // Stops looking 20 s after the last box, so a test that shows none cannot hang here.
        for (int idle = 0; !stop_ && idle < 2000; ++idle) {
            HWND box = nullptr;
            EnumThreadWindows(thread_, FindBox, reinterpret_cast<LPARAM>(&box));
            if (box && box != last) {
                last = box;
                idle = 0;
                // The counter goes up before the click is posted, so once the box has closed and
                // the tested call returns, Boxes() already includes it. The old value 0 selects
                // Retry; 1 and above select Abort.
                const int id = boxes_++ == 0 ? IDC_MESSAGE_BUTTON2 : IDC_MESSAGE_BUTTON1;
                // The callback has to finish before Retry is posted; otherwise the library could
                // probe the ports again before their state has changed.
                if (id == IDC_MESSAGE_BUTTON2)
                    beforeClick_();
                // Posting returns at once instead of waiting for the box's thread to handle the
                // message. The parameters are those a dialog receives from a real button click.
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
            }
            Sleep(10);
        }
    }

    DWORD thread_;
    std::function<void()> beforeClick_;
    std::atomic<bool> stop_{false};
    std::atomic<int> boxes_{0};
    // Declared last on purpose: members are initialised in this order, and Watch uses all the
    // others as soon as the thread starts.
    std::thread worker_;
};

} // namespace

// 0xFFFF is success for both calls. The second unregister passes the card's own code through to
// the caller and shows no dialog.
TEST_F(CardProtection, RegisterAndUnregister) {
    EXPECT_EQ(ApplicationProtectionRegister(1, 1), 0xFFFFu);
    EXPECT_EQ(Registrations(1), 1u);
    EXPECT_EQ(ApplicationProtectionUnregister(1, 0), 0xFFFFu);
    EXPECT_EQ(Registrations(1), 0u);
    EXPECT_EQ(ApplicationProtectionUnregister(1, 0), 0x100u);  // the card's "not registered"
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(CardProtection, IgnorableConflictOffersIgnore) {
    ASSERT_EQ(ApplicationProtectionRegister(1, 1), 0xFFFFu);
    // the answer given, what register returns
    struct Case { UINT answer; UINT result; };
    const Case cases[] = {
        {IDOK, 1},                       // OK: the card's refusal (the bank manager runs)
        {IDIGNORE, 0xFFFF},              // Ignore: the program runs
        {LUMORA_ANSWER_CLOSE, 0xFFFF},   // the close command counts as Ignore
    };
    // The cases can share one registration of program 1 because a refused program 2 leaves nothing
    // behind. Each Script call also starts a new record of shown dialogs, so one entry is expected
    // per round.
    for (const Case& c : cases) {
        Script({c.answer});
        EXPECT_EQ(ApplicationProtectionRegister(2, 1), c.result) << c.answer;
        const std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        const Shown& dialog = shown[0];
        EXPECT_EQ(dialog.record.dialog, UINT(IDD_CONFLICT));
        EXPECT_STREQ(dialog.record.caption, "Quadrel Series Software Manager");
        // The text depends on the program's id, not on the reason for this refusal: Caldery is not
        // running here, yet the "launched twice" line is listed. These are the lines
        // ComposeExplanation gives for id 2 in DialogRulesTests.cpp.
        EXPECT_EQ(dialog.Text(IDC_CONFLICT_TEXT),
                  "Application \"Caldery\" can't be launched. Possible reason(s):\n"
                  "Application can't be launched twice.\n"
                  "Applications \"Tessaly\" and \"Caldery\" can't be launched at the same time.");
        EXPECT_EQ(dialog.Text(IDOK), "&OK");
        EXPECT_EQ(dialog.Text(IDIGNORE), "&Ignore");
        EXPECT_TRUE(dialog.Visible(IDIGNORE));
        EXPECT_TRUE(dialog.record.animating);
        EXPECT_FALSE(dialog.record.refused);
    }
    EXPECT_EQ(Registrations(2), 0u);  // a refusal, ignored or not, registers nothing
}

// Octavo configuration lets program 4 in the first time, so the second call is refused for the
// running copy alone. That code, 0x800, lacks the 0x400 bit that hides Ignore.
TEST_F(CardProtection, SecondInstanceIsIgnorable) {
    SetConfiguration(card::Configuration::Octavo);
    ASSERT_EQ(ApplicationProtectionRegister(4, 1), 0xFFFFu);
    Script({IDOK});
    EXPECT_EQ(ApplicationProtectionRegister(4, 1), 0x800u);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].Visible(IDIGNORE));
    EXPECT_EQ(shown[0].Text(IDC_CONFLICT_TEXT),
              "Application \"Octavo\" can't be launched. Possible reason(s):\n"
              "Application can't be launched twice.\n"
              "Application can't be launched in Multimedia Mode.");
}

// The refusal is 0x400 combined with the program's own id: 0x400 + 4 = 0x404 and 0x400 + 8 =
// 0x408. The 0x400 bit is what hides the Ignore button.
TEST_F(CardProtection, ConfigurationConflictCannotBeIgnored) {
    struct Case { card::Configuration configuration; UINT id; UINT refusal; };
    const Case cases[] = {
        {card::Configuration::Multimedia, 4, 0x404},
        {card::Configuration::Octavo, 8, 0x408},
    };
    for (const Case& c : cases) {
        SetConfiguration(c.configuration);
        Script({IDIGNORE});  // hidden: refused, and the dialog gets the close command
        // The scripted Ignore cannot be clicked, so the dialog is closed instead, and closing
        // counts as Ignore here as in IgnorableConflictOffersIgnore. That is why the result is
        // 0xFFFF while record.refused is set.
        EXPECT_EQ(ApplicationProtectionRegister(c.id, 1), 0xFFFFu);
        std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FALSE(shown[0].Visible(IDIGNORE)) << c.id;
        EXPECT_TRUE(shown[0].Visible(IDOK)) << c.id;
        EXPECT_TRUE(shown[0].record.refused) << c.id;

        // Answering OK to the same conflict returns the card's code unchanged.
        Script({IDOK});
        EXPECT_EQ(ApplicationProtectionRegister(c.id, 1), c.refusal);
        EXPECT_EQ(Registrations(static_cast<uint16_t>(c.id)), 0u);
    }
}

// With 0 as second argument the card's code comes back directly. The fixture's default script
// would answer and record a dialog, so a count of zero shows that none was opened. With program 2
// running, program 1 is refused with 2, the id of the one in its way.
TEST_F(CardProtection, WithoutExplanationTheRefusalComesBackSilently) {
    SetConfiguration(card::Configuration::Octavo);
    EXPECT_EQ(ApplicationProtectionRegister(8, 0), 0x408u);
    ASSERT_EQ(ApplicationProtectionRegister(2, 0), 0xFFFFu);
    EXPECT_EQ(ApplicationProtectionRegister(1, 0), 2u);
    EXPECT_EQ(GetShownDialogCount(), 0u);
}

TEST_F(CardProtection, ConflictDialogInTheCurrentLanguage) {
    // The base TearDown sets the language back to 0x409, so the French choice does not leak into
    // later tests.
    InitAppLanguageFrom(0x040C);
    SetConfiguration(card::Configuration::Octavo);
    Script({IDOK});
    EXPECT_EQ(ApplicationProtectionRegister(8, 1), 0x408u);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0].record.caption, "Gestionnaire de logiciels Quadrel Series");
    EXPECT_EQ(shown[0].Text(IDIGNORE), "&Ignorer");
    // rfind with position 0 can match only at the start of the text, so a result of 0 means the
    // text begins with these words.
    EXPECT_EQ(shown[0].Text(IDC_CONFLICT_TEXT).rfind("L'application \"Ravelo\" ne peut pas ", 0), 0u);
}

TEST_F(CardProtection, DriverWithoutCardIsNotLoaded) {
    // The fixture's server keeps running under its own name; only the variable now names a pipe
    // that nobody serves. The driver then fails to load, which register reports as 0xFFFD and
    // unregister as 0.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", (Pipe() + "-nobody").c_str());
    Script({IDC_MESSAGE_BUTTON1});
    EXPECT_EQ(ApplicationProtectionRegister(1, 1), 0xFFFDu);
    const std::vector<Shown> shown = ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].record.dialog, UINT(IDD_MESSAGE_BOX));
    EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT).rfind("Application Protection Error 1: ", 0), 0u);
    EXPECT_EQ(ApplicationProtectionUnregister(1, 0), 0u);
}

// The probes use ids 18 and 20 in the register. A count left behind would make the port look taken
// to the next program, so both must be back at zero when the test returns.
TEST_F(CardPortTest, FreePortsAskNothing) {
    EXPECT_EQ(PortTest(), TRUE);
    EXPECT_EQ(GetShownDialogCount(), 0u);
    EXPECT_EQ(Registrations(18), 0u);  // the probes unregister at once
    EXPECT_EQ(Registrations(20), 0u);
}

// The playback ports share one line made of the wave name plus " 1...8", while the record port is
// listed by name alone. Closing the box counts as Abort here, unlike in the conflict dialog, where
// it counts as Ignore.
TEST_F(CardPortTest, BusyPortsAreListed) {
    struct Case { uint8_t busy; UINT answer; BOOL result; const char* lines; };
    const Case cases[] = {
        {card::kPlaybackPortsBusy, IDC_MESSAGE_BUTTON3, TRUE, "Ardel 9407, Wave nb 1...8\n"},
        {card::kPlaybackPortsBusy, IDC_MESSAGE_BUTTON1, FALSE, "Ardel 9407, Wave nb 1...8\n"},
        {card::kRecordPortsBusy, IDC_MESSAGE_BUTTON3, TRUE, "Ardel 9407, Wave Record\n"},
        {card::kPlaybackPortsBusy | card::kRecordPortsBusy, LUMORA_ANSWER_CLOSE, FALSE,
         "Ardel 9407, Wave nb 1...8\nArdel 9407, Wave Record\n"},
    };
    for (const Case& c : cases) {
        // The value replaces the busy set rather than adding to it: after two playback cases, the
        // third lists the record port alone.
        SetBusyPorts(c.busy);
        Script({c.answer});
        EXPECT_EQ(PortTest(), c.result) << c.lines;
        const std::vector<Shown> shown = ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_STREQ(shown[0].record.caption, "Quadrel Series Software Manager");
        EXPECT_EQ(shown[0].Text(IDC_MESSAGE_TEXT), std::string(kQuestionStart) + c.lines + kQuestionEnd);
    }
}

TEST_F(CardPortTest, RetryAfterThePortsWereFreed) {
    SetBusyPorts(card::kPlaybackPortsBusy);
    // The fixture's script would answer inside the library and no real window would appear for the
    // user thread to find. A null list turns it off.
    ScriptDialogAnswers(nullptr, 0);  // the real box, answered by a user thread
    const std::string pipe = Pipe();
    int boxes = 0;
    BOOL result = FALSE;
    {
        // The callback opens a second connection on the worker thread, while the test's own thread
        // is held inside PortTest. Retry then finds the ports free, so one box is enough.
        CUserAtTheBox user([pipe] {
            card::CRegisterClient other;  // the playing program stops
            if (other.Open(pipe))
                other.SetBusyPorts(0);
        });
        result = PortTest();
        // The count must be copied out before the scope ends, because leaving it destroys the user
        // object.
        boxes = user.Boxes();
    }
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(boxes, 1);
}

// Nothing frees the port, so Retry probes again, finds it busy and asks a second time; Abort on
// that box gives FALSE. `result` starts as TRUE so that the FALSE must come from PortTest.
TEST_F(CardPortTest, RetryWhileStillBusyAsksAgain) {
    SetBusyPorts(card::kRecordPortsBusy);
    ScriptDialogAnswers(nullptr, 0);
    int boxes = 0;
    BOOL result = TRUE;
    {
        CUserAtTheBox user([] {});  // Retry, then Abort on the second box
        result = PortTest();
        boxes = user.Boxes();
    }
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(boxes, 2);
}

TEST_F(CardProtection, EveryDialogOfTheLibraryFitsInEveryLanguage) {
    // Program 1 must stay registered while the openers run: it is what makes registering program 2
    // conflict and open its dialog.
    ASSERT_EQ(ApplicationProtectionRegister(1, 1), 0xFFFFu);
    const std::vector<text_fit::SOpener> openers = {
        {"message box in every button set",
         [] {
             // Styles 0 to 5 have a button set each; other values fall back to a lone OK, as the
             // ButtonSets test shows.
             for (UINT style = 0; style <= 5; ++style)
                 CustomAfxMessageBox(1, "Memory Manager Error 1: Can't initialise sound board. Please try again or "
                                        "reboot your computer.", style, 0);
         }},
        {"about box", [] { DisplayAboutBox(1, 1); }},
        {"conflict", [] { ApplicationProtectionRegister(2, 1); }},
    };
    // GetModuleHandleA only finds a module that is already loaded, which the register call above
    // ensures.
    const auto problems = text_fit::CheckEveryDialog("Lumora", GetModuleHandleA("Lumora.dll"), openers);
    EXPECT_TRUE(problems.empty()) << text_fit::Lines(problems);
    // Success here shows that the registration of program 1 outlived all the refused attempts of
    // program 2.
    EXPECT_EQ(ApplicationProtectionUnregister(1, 0), 0xFFFFu);
}
