// The ".94l" instrument list: one statement per line, '$' keywords with up to three
// numbers, ';' comments. Also the lines the toolkit itself writes into lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/Message.h"

namespace toolkit {

// Keyword codes as the parser reports them; the order is the list's own.
enum ListKeyword : int {
    kKeywordUnknown = -1,  // '$' followed by letters that name no keyword
    kKeywordNone = 0,      // a name alone
    kKeywordIns, kKeywordPcm, kKeywordPag, kKeywordPro, kKeywordDir, kKeywordPar, kKeywordMap, kKeywordTot,
    kKeywordRep, kKeywordLst, kKeywordSyx, kKeywordOpa, kKeywordOpc, kKeywordEnd, kKeywordDum, kKeywordDrm,
    kKeywordExc,  // 17
};

constexpr std::size_t kMaxListLine = 255;
constexpr int kMaxListNumbers = 3;

struct ListStatement {
    std::string name;  // the line's name; for a line without one, the text after its keyword
    bool named = false;
    int keyword = kKeywordNone;
    int count = 0;  // numbers read, 0 to 3; only a named line has numbers
    std::array<std::int32_t, kMaxListNumbers> numbers{};
    bool syntaxError = false;  // a token started with a comma, or a number overflowed
};

// Parses one line (without its line end). False for a comment or blank line.
bool ParseListLine(std::string_view line, ListStatement& statement);

// Reads the next statement of `text` from `position` (moved past its line), skipping
// comments and blank lines. "error in .inp" goes to `sink` for a syntax error (the
// statement is still returned); a line longer than 255 characters is reported and
// skipped. False at the end of the text.
bool NextListStatement(std::string_view text, std::size_t& position, ListStatement& statement,
                       const MessageSink& sink);

// The five-line map header that starts every list the toolkit writes.
std::string ListMapHeader(std::string_view instrumentDirectory, std::string_view waveDirectory);

// "%s\t\t$ins\t%d,%d\t;User instrument\n"
std::string ListInstrumentLine(std::string_view name, int program, int variation);

// The drum set "Drm<program>" from `lowKey` to `highKey`, every key played by
// `instrument`, closed by "$end".
std::string ListDrumSetLines(std::string_view instrument, int program, int lowKey, int highKey);

} // namespace toolkit
