// File dialogs answered by script: what the program asked is captured, the scripted
// path or cancel comes back, and no real dialog opens.
#include <fw/FileDialog.h>
#include <fw/FileDialogScript.h>

#include <gtest/gtest.h>

namespace {

TEST(FileDialog, ScriptedAnswersComeBackAndRequestsAreCaptured) {
    // Has to exist before DoModal is called; while it lives, it answers in place of the real
    // dialogs.
    fw::CFileDialogScript script;
    script.Choose("c:\\banks\\piano.94b");
    script.Cancel();

    // The multi-select flag is passed on purpose: a check below expects it to be missing from the
    // request, while OFN_FILEMUSTEXIST gets through.
    fw::CFileDialog open(true, "94b", "bank4m.94b", OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                         "Sound Bank Files (*.94b,*.dls)|*.94b;*.dls|All Files (*.*)|*.*||");
    open.SetTitle("Load a bank");
    open.SetInitialFolder("c:\\banks");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "c:\\banks\\piano.94b");
    // The part after the last backslash.
    EXPECT_EQ(open.GetFileName(), "piano.94b");

    fw::CFileDialog save(false, "94b", "drums.94b", OFN_OVERWRITEPROMPT, "Sound Bank Files (*.94b)|*.94b||");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    // After a cancel the suggested name "drums.94b" must not pass for a chosen path.
    EXPECT_EQ(save.GetPathName(), "");
    // Zero tells a cancel from a dialog that failed to open.
    EXPECT_EQ(save.GetError(), 0u);

    // Nothing left in the script: cancel, never a real dialog.
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    // The same object returned a path on its first run; the cancel has to clear it.
    EXPECT_EQ(open.GetPathName(), "");

    // Three DoModal calls, three requests, including the one made after the answers ran out.
    ASSERT_EQ(script.Requests().size(), 3u);
    const fw::FileDialogRequest& first = script.Requests()[0];
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.title, "Load a bank");
    EXPECT_EQ(first.filter, "Sound Bank Files (*.94b,*.dls)|*.94b;*.dls|All Files (*.*)|*.*||");
    EXPECT_EQ(first.defaultExt, "94b");
    EXPECT_EQ(first.initialFolder, "c:\\banks");
    EXPECT_EQ(first.fileName, "bank4m.94b");
    EXPECT_TRUE(first.flags & OFN_FILEMUSTEXIST);
    EXPECT_FALSE(first.flags & OFN_ALLOWMULTISELECT);

    const fw::FileDialogRequest& second = script.Requests()[1];
    EXPECT_FALSE(second.open);
    // No SetTitle was called on this dialog, and the request carries an empty title.
    EXPECT_EQ(second.title, "");
    EXPECT_EQ(second.filter, "Sound Bank Files (*.94b)|*.94b||");
    EXPECT_EQ(second.fileName, "drums.94b");
    EXPECT_TRUE(second.flags & OFN_OVERWRITEPROMPT);
}

TEST(FileDialog, FileNameOfAPathWithoutFolderIsThePath) {
    fw::CFileDialogScript script;
    // With no backslash to cut at, the name is the complete path.
    script.Choose("plain.94k");
    fw::CFileDialog dialog(true);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileName(), "plain.94k");
}

} // namespace
