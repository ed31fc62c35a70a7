// The ".94l" list parser and the list lines the toolkit writes.
#include <gtest/gtest.h>

#include <vector>

#include "format/InstrumentList.h"

namespace toolkit {
namespace {

// Turns list text into statements, first line by line, then from whole texts, and finally from
// text that the list writers produced. This helper calls the reader until it returns false, with
// position carrying the place between calls, and checks that the text was used up to its end.
// Errors go to an optional sink, while a statement with an error is still returned and marked. The
// last test joins writers and reader, so a change of format on one side alone shows up there.
std::vector<ListStatement> ReadStatements(const std::string& text, const MessageSink& sink = nullptr) {
    std::vector<ListStatement> statements;
    std::size_t position = 0;
    ListStatement s;
    while (NextListStatement(text, position, s, sink))
        statements.push_back(s);
    EXPECT_EQ(position, text.size());
    return statements;
}

struct LineCase {
    const char* line;
    const char* name;
    bool named;
    int keyword;
    // Holds just the values expected to be filled in, so its length also checks the count.
    std::vector<std::int32_t> numbers;
    bool syntaxError;
};

TEST(ListLine, ParsesNamesKeywordsAndNumbers) {
    // A space may stand before a comma but not after it: "3, 0" keeps the 3 and marks an error. A
    // fourth number is dropped without an error, while 99999999999, too large for 32 bits, gives
    // an error and no number. Of two words before the keyword the last becomes the name. With no
    // name in front, the text after the keyword goes into name, inner spaces kept, so "$pag 5"
    // yields the name "5" and no number.
    const LineCase cases[] = {
        {"Piano $ins 3,0", "Piano", true, kKeywordIns, {3, 0}, false},
        {"Piano\t\t$ins\t3\t;User instrument", "Piano", true, kKeywordIns, {3}, false},
        {"Piano $ins 3 ,0", "Piano", true, kKeywordIns, {3, 0}, false},
        {"Piano $ins 3, 0", "Piano", true, kKeywordIns, {3}, true},
        {"Piano $ins 1,2,3,4", "Piano", true, kKeywordIns, {1, 2, 3}, false},
        {"Piano $ins", "Piano", true, kKeywordIns, {}, false},
        {"Piano $ins 99999999999", "Piano", true, kKeywordIns, {}, true},
        {",Piano $ins 5", "Piano", true, kKeywordIns, {5}, true},
        {"Old Piano $ins 5", "Piano", true, kKeywordIns, {5}, false},
        {"Piano $xyz 5", "Piano", true, kKeywordUnknown, {5}, false},
        {"Drm0\t\t$drm\t0,35,40\t;User Drumset Prog 0, Key 35 to 40", "Drm0", true, kKeywordDrm, {0, 35, 40}, false},
        {"d0k36 $exc 2", "d0k36", true, kKeywordExc, {2}, false},
        {"Snare", "Snare", true, kKeywordNone, {}, false},
        {"  Snare ;key 36", "Snare", true, kKeywordNone, {}, false},
        {"$pag", "", false, kKeywordPag, {}, false},
        {"$end", "", false, kKeywordEnd, {}, false},
        {"$ins c:\\my banks\\", "c:\\my banks\\", false, kKeywordIns, {}, false},
        {"$pcm\td:\\waves\\ ; waves here", "d:\\waves\\", false, kKeywordPcm, {}, false},
        {"$pag 5", "5", false, kKeywordPag, {}, false},
        {", ,", "", false, kKeywordNone, {}, true},
    };
    for (const LineCase& c : cases) {
        ListStatement s;
        // True means that a statement was found, not that it is correct; the lines marked with a
        // syntax error pass here too.
        ASSERT_TRUE(ParseListLine(c.line, s)) << c.line;
        EXPECT_EQ(s.name, c.name) << c.line;
        EXPECT_EQ(s.named, c.named) << c.line;
        EXPECT_EQ(s.keyword, c.keyword) << c.line;
        // Only the first count entries are compared, since the fixed array may have more places
        // than the line has numbers.
        EXPECT_EQ(std::vector<std::int32_t>(s.numbers.begin(), s.numbers.begin() + s.count), c.numbers) << c.line;
        EXPECT_EQ(s.syntaxError, c.syntaxError) << c.line;
    }
}

TEST(ListLine, CommentsAndBlankLinesAreNoStatement) {
    // These return false, unlike ", ," above, which counts as a statement with an error.
    for (const char* line : {"", ";/******** Begin Map.ini", "   \t ", "   ; only a comment"}) {
        ListStatement s;
        EXPECT_FALSE(ParseListLine(line, s)) << line;
    }
}

TEST(ListLine, EveryKeywordHasItsCode) {
    // The order is part of the test: a keyword's code is its place in this list, starting at 1. So
    // "ins" is 1, "end" 14 and "drm" 16, the values the exported inpget also delivers.
    const char* letters[] = {"ins", "pcm", "pag", "pro", "dir", "par", "map", "tot", "rep",
                             "lst", "syx", "opa", "opc", "end", "dum", "drm", "exc"};
    for (int i = 0; i < 17; ++i) {
        ListStatement s;
        ASSERT_TRUE(ParseListLine(std::string("x $") + letters[i] + " 1", s));
        EXPECT_EQ(s.keyword, i + 1) << letters[i];
    }
}

TEST(ListText, ReadsStatementsAndReportsErrors) {
    // The line has 13 + 250 = 263 characters. It is skipped whole, although everything past the
    // limit is comment.
    const std::string longLine = "Long $ins 1 ;" + std::string(250, 'x');
    // Mixes both kinds of line end and leaves the last line without one, yet that line must still
    // be read.
    const std::string text = ";comment\r\n\r\nPiano $ins 3,0\r\n" + longLine + "\n,Bad $ins 4\n$pag\nLast $ins 9";
    std::vector<std::string> messages;
    MessageSink sink = [&](const std::string& t) { messages.push_back(t); };
    const std::vector<ListStatement> statements = ReadStatements(text, sink);
    // Piano, Bad, $pag and Last remain; the comment, the empty line and the overlong line yield
    // nothing.
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].name, "Piano");
    EXPECT_EQ(statements[1].name, "Bad");
    EXPECT_EQ(statements[1].numbers[0], 4);
    EXPECT_EQ(statements[2].keyword, kKeywordPag);
    EXPECT_EQ(statements[3].name, "Last");
    EXPECT_EQ(statements[3].numbers[0], 9);
    // Messages come in the order of the text. Only the overlong line loses its statement; the one
    // with the leading comma was delivered as Bad.
    EXPECT_EQ(messages, (std::vector<std::string>{"error in .inp: line longer than 255 characters skipped",
                                                  "error in .inp"}));
}

TEST(ListText, A255CharacterLineIsRead) {
    std::string line = "Piano $ins 3 ;";
    // Pads the comment until the line is exactly at the limit, which shows that the limit itself
    // is still allowed.
    line.resize(kMaxListLine, 'c');
    std::size_t position = 0;
    ListStatement s;
    ASSERT_TRUE(NextListStatement(line, position, s, nullptr));
    EXPECT_EQ(s.name, "Piano");
}

TEST(ListWriters, WriteTheToolkitsLineFormats) {
    EXPECT_EQ(ListMapHeader("c:\\banks\\", "c:\\banks\\"),
              ";/******** Begin Map.ini ************************\n"
              "$ins c:\\banks\\\n"
              "$pcm c:\\banks\\\n"
              ";/******** End Map.ini **************************\n"
              ";/******** Begin Instruments List ***************\n");
    EXPECT_EQ(ListInstrumentLine("Piano", 3, 0), "Piano\t\t$ins\t3,0\t;User instrument\n");
    // One name line is written for each key, both ends included: 35 to 37 gives three.
    EXPECT_EQ(ListDrumSetLines("Kick", 0, 35, 37),
              "Drm0\t\t$drm\t0,35,37\t;User Drumset Prog 0, Key 35 to 37\nKick\nKick\nKick\n$end\n");
    // With the last key below the first there are no name lines, but the opening and closing lines
    // are still written.
    EXPECT_EQ(ListDrumSetLines("Kick", 1, 40, 39), "Drm1\t\t$drm\t1,40,39\t;User Drumset Prog 1, Key 40 to 39\n$end\n");
}

TEST(ListWriters, WrittenListsParseBack) {
    // The two folders differ so that swapped arguments would show in the first statement.
    const std::string text = ListMapHeader("c:\\b\\", "c:\\w\\") + ListInstrumentLine("Piano", 3, 1) +
                             ListDrumSetLines("Kick", 0, 35, 36);
    const std::vector<ListStatement> statements = ReadStatements(text);
    // Two folders, Piano, the $drm line, two Kicks for keys 35 and 36, and $end make seven; the
    // header's comment lines disappear.
    ASSERT_EQ(statements.size(), 7u);
    EXPECT_EQ(statements[0].name, "c:\\b\\");
    EXPECT_EQ(statements[1].keyword, kKeywordPcm);
    EXPECT_EQ(statements[2].count, 2);
    EXPECT_EQ(statements[2].numbers[1], 1);
    EXPECT_EQ(statements[3].keyword, kKeywordDrm);
    EXPECT_EQ(statements[3].count, 3);
    EXPECT_EQ(statements[4].name, "Kick");
    EXPECT_EQ(statements[6].keyword, kKeywordEnd);
}

} // namespace
} // namespace toolkit
