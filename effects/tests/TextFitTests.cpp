// Every text of the console's dialogs and pages fits, in each of the six languages.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ConfirmDialog.h"
#include "Console.h"
#include "Lumora.h"
#include "MainPanel.h"
#include "PresetStore.h"
#include "TestCard.h"
#include "TextFitCheck.h"
#include "Texts.h"

namespace {

using namespace ravelo;
using quadrel_test::Suffix;

TEST(TextFit, EveryDialogOfTheEffectsConsoleInEveryLanguage) {
    const std::string root = "SOFTWARE\\Quadrel Tests\\Ravelo\\TextFit-" + Suffix();
    // Settings go under a root whose name ends in this run's suffix, so it must be set before
    // WriteSetting stores the data path below. The same root is deleted at the end.
    SetRegRootLocation(root.c_str());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravelo-textfit-" + Suffix());
    std::filesystem::create_directories(folder);
    PresetImage image;
    EffectsPreset preset;
    preset.SetName("Default");
    image.Write(0, preset);
    const std::vector<uint8_t> bytes = image.Serialise();
    // The stream is a temporary that closes at the end of this statement, so the file with its one
    // preset in slot 0 is written out before the store is created.
    std::ofstream((folder / kPresetsFileName).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    WriteSetting(setting::kDataPath, folder.string());
    CDspLibrary dsp;
    CPresetStore store([] { return PresetsFilePath(RegistryReader()); });
    CConsole console(dsp, store);

    const std::vector<text_fit::SOpener> openers = {
        {"main panel",
         [&] {
             CMainPanel panel(console, "Ravelo");
             // ASSERT_TRUE returns only from this lambda, so a panel that can't be created fails
             // the test but still lets the clean-up at the end run.
             ASSERT_TRUE(panel.Create());
             // Each page is measured while it is the active one. Counting down leaves page 0
             // active when the loop ends.
             for (int page = panel.GetPageCount() - 1; page >= 0; --page) {
                 panel.SetActivePage(page);
                 text_fit::MeasureNow(panel.GetSafeHwnd());
             }
             DestroyWindow(panel.GetSafeHwnd());
         }},
        {"delete confirmation", [] { CConfirmDialog("?", true).DoModal(nullptr); }, true},
    };
    const auto problems = text_fit::CheckEveryDialog("Ravelo", GetModuleHandleA(nullptr), openers);
    EXPECT_TRUE(problems.empty()) << text_fit::Lines(problems);

    SHDeleteKeyA(HKEY_LOCAL_MACHINE, root.c_str());
    // With an error code, remove_all reports a failure there and doesn't throw, so a leftover
    // folder can't fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
