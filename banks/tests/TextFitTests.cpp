// Every dialog and page of the bank manager, in each language: every text fits.
#include <gtest/gtest.h>

#include <fw/FileDialog.h>

#include <memory>
#include <string>

#include "InstrumentPreview.h"
#include "LoadDialogs.h"
#include "MainPanel.h"
#include "MemoryManager.h"
#include "PanelFixture.h"
#include "ProgramChoiceDialog.h"
#include "StartupBanksDialog.h"
#include "TextFitCheck.h"
#include "Texts.h"
#include "tessaly_res.h"

namespace {

using tessaly_test::Suffix;

// The panel test's settings and card; the check opens a panel of its own per language.
using TextFit = tessaly_test::CPanelTest;

TEST_F(TextFit, EveryDialogOfTheBankManagerInEveryLanguage) {
    ASSERT_TRUE(dsp_.Load("Pendrel.dll", tessaly::RegistryReader()));
    // The load dialogs get paths in a folder that is not expected to exist, so they are shown
    // without a real file to process.
    const std::string missing = "c:\\no-such-folder-" + Suffix() + "\\bank";
    // The lambdas use dsp_ and missing without copying them, which works because they run inside
    // CheckEveryDialog below, while both still exist.
    const std::vector<text_fit::SOpener> openers = {
        {"main panel",
         [&] {
             tessaly::CMainPanel panel(dsp_, "Tessaly text fit " + Suffix());
             ASSERT_TRUE(panel.Create());
             // Each page is made active once before the measuring, so all three have been shown by
             // then.
             for (int page : {tessaly::CMainPanel::kExplorerPage, tessaly::CMainPanel::kCompilerPage,
                              tessaly::CMainPanel::kDownloaderPage})
                 panel.SetActivePage(page);
             // The panel is opened with Create and not DoModal, so nothing waits here: it is
             // measured by an explicit call and then destroyed before the lambda returns.
             text_fit::MeasureNow(panel.GetSafeHwnd());
             DestroyWindow(panel.GetSafeHwnd());
         }},
        {"priority", [] { tessaly::CPriorityDialog(64).DoModal(nullptr); }, true},
        {"start-up banks", [] { tessaly::CStartupBanksDialog().DoModal(nullptr); }, true},
        {"instrument program choice", [] { tessaly::CProgramChoiceDialog(true).DoModal(nullptr); }, true},
        {"drum set program choice", [] { tessaly::CProgramChoiceDialog(false).DoModal(nullptr); }, true},
        {"instrument file preview",
         [] {
             fw::CFileDialog open(true, "94k", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                                  "Sound Bank Editor Files (*.94k)|*.94k||");
             // The preview is a template placed inside the system's Open dialog, so that dialog
             // has to be opened to measure it.
             open.SetTemplate(GetModuleHandleA(nullptr), IDD_INSTRUMENT_PREVIEW, tessaly::InstrumentPreviewHook, 0);
             open.DoModal();
         },
         true},
        {"bank download", [&] { tessaly::CBankDownloadDialog(dsp_, missing + ".94b").DoModal(nullptr); }, true},
        {"RMI extraction",
         [&] { tessaly::CRmiExtractDialog(missing + ".rmi", INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE).DoModal(nullptr); },
         true},
        {"toolkit progress",
         [&] { tessaly::CToolkitProgressDialog(missing + ".dls", missing + ".94b").DoModal(nullptr); }, true},
    };
    const auto problems = text_fit::CheckEveryDialog("Tessaly", GetModuleHandleA(nullptr), openers);
    // The problems are printed on failure, so one run names the texts found in all the dialogs.
    EXPECT_TRUE(problems.empty()) << text_fit::Lines(problems);
}

} // namespace
