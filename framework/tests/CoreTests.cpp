// Portable parts of the framework: file dialog filters and the file dialog script.
#include <fw/FileDialogScript.h>
#include <fw/FileFilter.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The expected list is a std::string because it contains NUL characters, at which a plain C string
// would end.
struct FilterCase {
    const char* filter;
    std::string list;
};

class FilterListTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterListTest, BecomesNulSeparatedPairs) {
    // Compares whole strings with their lengths, so a missing or extra NUL at the end fails as
    // well.
    EXPECT_EQ(fw::MakeFilterList(GetParam().filter), GetParam().list);
}

// The s suffix keeps the embedded NULs. One NUL ends each text and pattern, and one more ends the
// list: "Text|*.txt" becomes 4 + 1 + 5 + 1 + 1 = 12 characters. A filter without a complete pair
// gives an entirely empty string, with no closing NUL.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterListTest,
    testing::Values(
        FilterCase{"Sound Bank Files (*.94b)|*.94b||", "Sound Bank Files (*.94b)\0*.94b\0\0"s},
        FilterCase{"Banks (*.94b,*.dls)|*.94b;*.dls|Bank in RMI Files (*.rmi)|*.rmi|All Files (*.*)|*.*||",
                   "Banks (*.94b,*.dls)\0*.94b;*.dls\0Bank in RMI Files (*.rmi)\0*.rmi\0All Files (*.*)\0*.*\0\0"s},
        FilterCase{"Text|*.txt", "Text\0*.txt\0\0"s},               // no closing bars
        FilterCase{"Text|*.txt|Lonely", "Text\0*.txt\0\0"s},        // a text without pattern is dropped
        FilterCase{"Text|*.txt||Ignored|*.x||", "Text\0*.txt\0\0"s},  // the empty part ends the list
        FilterCase{"", ""s},
        FilterCase{"|", ""s},
        FilterCase{"Only text", ""s}));

TEST(FileDialogScript, AnswersInOrderAndRecordsEveryRequest) {
    // Becomes the active script by being constructed; no separate call is needed.
    fw::CFileDialogScript script;
    ASSERT_EQ(fw::CFileDialogScript::Active(), &script);
    script.Choose("c:\\banks\\one.94b");
    script.Cancel();

    fw::FileDialogRequest request;
    request.title = "first";
    // A preset value shows whether Answer wrote the path or, on a cancel, left it alone.
    std::string path = "unchanged";
    EXPECT_TRUE(script.Answer(request, &path));
    EXPECT_EQ(path, "c:\\banks\\one.94b");
    request.title = "second";
    path = "unchanged";
    EXPECT_FALSE(script.Answer(request, &path));
    EXPECT_EQ(path, "unchanged");
    request.title = "third";  // nothing scripted: cancel
    EXPECT_FALSE(script.Answer(request, &path));

    // The unscripted third request is recorded too. The same request object was retitled between
    // the calls, so the titles below also prove that the script keeps copies.
    ASSERT_EQ(script.Requests().size(), 3u);
    EXPECT_EQ(script.Requests()[0].title, "first");
    EXPECT_EQ(script.Requests()[2].title, "third");
    EXPECT_EQ(script.PendingAnswers(), 0u);
}

// Scripts nest like scopes: the inner one is destroyed first and makes the outer one active again,
// and after the last one none is active.
TEST(FileDialogScript, NestedScriptsRestoreTheOuterOne) {
    EXPECT_EQ(fw::CFileDialogScript::Active(), nullptr);
    {
        fw::CFileDialogScript outer;
        {
            fw::CFileDialogScript inner;
            EXPECT_EQ(fw::CFileDialogScript::Active(), &inner);
        }
        EXPECT_EQ(fw::CFileDialogScript::Active(), &outer);
    }
    EXPECT_EQ(fw::CFileDialogScript::Active(), nullptr);
}

} // namespace
