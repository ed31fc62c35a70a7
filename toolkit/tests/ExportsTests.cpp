// Brisane.dll's exported free functions, called through the import library as the bank
// manager's list converter calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Brisane.h"
#include "Lumora.h"

namespace {

// Calls the exported functions with buffers, tables and handles owned by the test, then checks
// return codes, filled records and messages. The fixture sends messages to one shared vector,
// emptied before each test, and sets the routine back to null afterwards. The last test stays
// outside the fixture because it needs no routine to be set, so that the message goes to a dialog.
// Functions that continue a job take a pointer to a position or count, which the caller keeps
// between calls.
std::vector<std::string> g_messages;
// Has no context argument, so the text has to land in a variable at namespace scope. push_back
// copies it into a std::string, so the pointer need only be valid during the call.
void Collect(const char* text) { g_messages.push_back(text); }

class BrisaneExports : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        SetToolkitMessageRoutine(Collect);
    }
    // Without this reset a later test would still write into the vector, and the dialog test would
    // see no dialog.
    void TearDown() override { SetToolkitMessageRoutine(nullptr); }
};

TEST_F(BrisaneExports, InpgetReadsAListStatementByStatement) {
    // Six physical lines give five statements, because the first holds only a comment. The comma
    // before Drm0 is deliberate: it raises the one expected message.
    const std::string text =
        ";/******** Begin Map.ini\n$ins c:\\banks\\\nPiano\t\t$ins\t3\t;User instrument\n,Drm0 $drm 0,35,36\nKick\n$end\n";
    DWORD position = 0;
    SInpLine line;
    std::vector<SInpLine> lines;
    // position carries the scan from one call to the next, and a zero result ends the loop. The
    // same record is refilled each time, so a copy is stored.
    while (inpget(text.data(), static_cast<DWORD>(text.size()), &position, &line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_STREQ(lines[0].name, "c:\\banks\\");
    // The text came after the keyword, so it is a path and not the name of an instrument; named
    // tells the two apart.
    EXPECT_EQ(lines[0].named, 0);
    EXPECT_EQ(lines[0].keyword, 1);
    EXPECT_STREQ(lines[1].name, "Piano");
    EXPECT_EQ(lines[1].count, 1);
    EXPECT_EQ(lines[1].numbers[0], 3);
    EXPECT_EQ(lines[2].keyword, 16);
    EXPECT_EQ(lines[2].count, 3);
    EXPECT_EQ(lines[2].numbers[2], 36);
    // A syntax error does not drop the statement: its keyword and all three numbers are still
    // delivered.
    EXPECT_EQ(lines[2].syntaxError, 1);
    EXPECT_EQ(lines[3].keyword, 0);
    EXPECT_EQ(lines[4].keyword, 14);
    EXPECT_EQ(position, text.size());
    EXPECT_EQ(g_messages, (std::vector<std::string>{"error in .inp"}));
    EXPECT_EQ(inpget(nullptr, 0, &position, &line), 0);
}

TEST_F(BrisaneExports, AddNameAndAddPcmKeepTheTables) {
    // The arrays are allocated here and filled by the DLL, so both sides must agree on the record
    // sizes.
    static_assert(sizeof(instyp) == 28 && sizeof(pcmtyp) == 44, "record sizes");
    std::vector<instyp> instruments(100);
    DWORD count = 0;
    // The results are 0 for added, 1 for the same name and checksum, 2 for a known name with
    // another checksum, and -1 for a name that does not fit. Names are padded to 13 characters
    // before "94i", so 14 are too many.
    EXPECT_EQ(AddName("Piano", 5, instruments.data(), &count, 0), 0);
    EXPECT_EQ(AddName("Piano", 5, instruments.data(), &count, 0), 1);
    EXPECT_EQ(AddName("Piano", 6, instruments.data(), &count, 0), 2);
    EXPECT_EQ(AddName("NameOfFourteen", 6, instruments.data(), &count, 0), -1);
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(instruments[0].name, "Piano        94i");

    std::vector<pcmtyp> waves(200);
    DWORD waveCount = 0;
    EXPECT_EQ(AddPcm("short        wav", 0, 10, 16, 1, waves.data(), &waveCount, 0), 0);
    EXPECT_EQ(AddPcm("long         wav", 0, 900, 16, 2, waves.data(), &waveCount, 64), 0);
    // Finds the record of the line above and raises its last from 900 to 950. The next call
    // changes only the fifth argument and gets 2; the one after changes the width and gets a new
    // record plus a message.
    EXPECT_EQ(AddPcm("long         wav", 0, 950, 16, 2, waves.data(), &waveCount, 0), 1);
    EXPECT_EQ(AddPcm("long         wav", 0, 950, 16, 3, waves.data(), &waveCount, 0), 2);
    EXPECT_EQ(AddPcm("long         wav", 0, 950, 8, 2, waves.data(), &waveCount, 0), 0);
    EXPECT_EQ(waveCount, 3u);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Pcm long         wav is used with 8 bits wide and 16 bits wide. You 'd better use it 16 bits only!");
    EXPECT_EQ(waves[1].refCount, 2u);
    EXPECT_EQ(waves[1].last, 950u);

    // Sorting moves records, so the checks by index come before it. Two records now have length
    // 950 and qsort leaves the order of equals open, but either one satisfies the check on the
    // first place.
    std::qsort(waves.data(), waveCount, sizeof(pcmtyp), comppcml);
    EXPECT_EQ(waves[0].last, 950u);
    EXPECT_EQ(waves[2].last, 10u);
}

TEST_F(BrisaneExports, TstrstrSearchesPastNulBytes) {
    // The zero bytes after SLIS would end an ordinary string search. SAMP occupies bytes 8 to 11,
    // so a size of 10 cuts the match.
    const char data[] = {'S', 'L', 'I', 'S', 0, 0, 0, 0, 'S', 'A', 'M', 'P', 28, 0};
    EXPECT_EQ(tstrstr(data, sizeof data, "SAMP"), data + 8);
    EXPECT_EQ(tstrstr(data, 10, "SAMP"), nullptr);
    EXPECT_EQ(tstrstr(data, sizeof data, "MINS"), nullptr);
    EXPECT_EQ(tstrstr(nullptr, 4, "SAMP"), nullptr);
}

TEST_F(BrisaneExports, PutChunkNameAndPutLongWriteLittleEndian) {
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof folder, folder), 0u);
    const std::string path = std::string(folder) + "brisane_exports_putlong.bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PutChunkName(file, "PRIO"));
    EXPECT_TRUE(PutLong(file, 0x0A0B0C0Du));
    // A name that is not four letters long is refused without writing, which the total of 8 bytes
    // read back confirms.
    EXPECT_FALSE(PutChunkName(file, "ABC"));
    // The writes left the file pointer at 8; reading from there would return nothing.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    unsigned char bytes[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    CloseHandle(file);
    DeleteFileA(path.c_str());
    ASSERT_EQ(read, 8u);
    const unsigned char expected[] = {'P', 'R', 'I', 'O', 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), std::vector<unsigned char>(expected, expected + 8));
    EXPECT_FALSE(PutLong(INVALID_HANDLE_VALUE, 1));
}

} // namespace

TEST(BrisaneMessages, WithoutARoutineMessagesGoToTheSharedBoxWithTheExclamationIcon) {
    constexpr UINT kMessageBoxButton1 = 108, kMessageBoxText = 106;
    const UINT ok = kMessageBoxButton1;
    // The answer must be in place before the call, so that the dialog is closed without a user.
    ScriptDialogAnswers(&ok, 1);
    const std::string list = ",Bad\n";
    DWORD position = 0;
    SInpLine line;
    inpget(list.data(), static_cast<DWORD>(list.size()), &position, &line);
    LUMORA_SHOWN_DIALOG shown = {};
    const bool one = GetShownDialogCount() == 1 && GetShownDialog(0, &shown);
    // Clears the scripted answers before the assertion, which would leave the test at once on
    // failure.
    ScriptDialogAnswers(nullptr, 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(shown.style, UINT(MB_OK | MB_ICONEXCLAMATION));
    std::string text;
    for (UINT i = 0; i < shown.controlCount; ++i)
        if (shown.controls[i].id == kMessageBoxText)
            text = shown.controls[i].text;
    EXPECT_EQ(text, "error in .inp");
}
