/*
 * Turns instrument list text into statements, one per line, and writes list lines in the same
 * syntax. NextListStatement cuts the text into lines and passes each to ParseListLine, which drops
 * the comment, splits the rest into tokens and, once a keyword follows a name, hands over to the
 * number reader. Syntax errors are only flagged during parsing and reported by NextListStatement,
 * so a faulty line still yields a statement.
 */
#include "format/InstrumentList.h"

#include <cstring>

namespace toolkit {

namespace {

// The position in this table plus one is the ListKeyword value, so both must keep the same order:
// "ins" at 0 gives 1 and "exc" at 16 gives 17.
constexpr const char* kKeywordLetters[] = {"ins", "pcm", "pag", "pro", "dir", "par", "map", "tot", "rep",
                                           "lst", "syx", "opa", "opc", "end", "dum", "drm", "exc"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == '$'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only three letters after the '$' count, in lower case: "$instrument" reads as "ins". A lone '$'
// leaves an empty string, which matches nothing.
int KeywordCode(std::string_view token) {
    const std::string_view letters = token.substr(1, 3);
    for (std::size_t i = 0; i < sizeof kKeywordLetters / sizeof kKeywordLetters[0]; ++i)
        if (letters == kKeywordLetters[i])
            return static_cast<int>(i) + 1;
    return kKeywordUnknown;
}

std::size_t SkipBlanks(std::string_view line, std::size_t i) {
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i;
}

// The token at `i` (which is not a blank): '$' and ',' only ever start a token.
std::size_t TokenEnd(std::string_view line, std::size_t i) {
    // Stepping over the first character before testing keeps a leading '$' from ending its own
    // token. "Piano$ins" thus splits into "Piano" and "$ins".
    ++i;
    while (i < line.size() && !IsSeparator(line[i]))
        ++i;
    return i;
}

// Reads a decimal number at `i`; false when there is no digit or it does not fit.
bool ReadNumber(std::string_view line, std::size_t& i, std::int32_t& value, bool& overflow) {
    if (i >= line.size() || !IsDigit(line[i]))
        return false;
    std::int64_t n = 0;
    while (i < line.size() && IsDigit(line[i])) {
        // The 64-bit sum is tested after each digit, so it cannot itself overflow however long the
        // number is. 2147483648 fails at its last digit, with `i` left there and `value`
        // unchanged.
        n = n * 10 + (line[i] - '0');
        if (n > INT32_MAX) {
            overflow = true;
            return false;
        }
        ++i;
    }
    value = static_cast<std::int32_t>(n);
    return true;
}

// Numbers after a keyword: separated by single commas, blanks allowed before a comma
// only. At most three are kept; more are read and dropped.
std::size_t ReadNumbers(std::string_view line, std::size_t i, ListStatement& statement) {
    i = SkipBlanks(line, i);
    bool overflow = false;
    std::int32_t value = 0;
    if (!ReadNumber(line, i, value, overflow)) {
        // A keyword without numbers is legal, so only an overflow counts as an error here.
        statement.syntaxError |= overflow;
        return i;
    }
    statement.numbers[statement.count++] = value;
    for (;;) {
        const std::size_t comma = SkipBlanks(line, i);
        // A comma without a digit right behind it is left unread for the caller to flag. "1, 2"
        // therefore gives one number and a syntax error, while "1 ,2" gives two numbers.
        if (comma + 1 >= line.size() || line[comma] != ',' || !IsDigit(line[comma + 1]))
            return i;
        std::size_t next = comma + 1;
        // The digit was already seen above, so overflow is the one way this can fail.
        if (!ReadNumber(line, next, value, overflow)) {
            statement.syntaxError = true;
            return next;
        }
        if (statement.count < kMaxListNumbers)
            statement.numbers[statement.count++] = value;
        i = next;
    }
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

bool ParseListLine(std::string_view line, ListStatement& statement) {
    statement = ListStatement();
    // A ';' starts a comment wherever it stands, even inside a name.
    line = line.substr(0, line.find(';'));
    std::string_view first;
    std::string_view name;
    std::size_t i = SkipBlanks(line, 0);
    while (i < line.size()) {
        if (line[i] == ',') {
            // The error is noted and the rest of the token read as if the comma were a blank.
            statement.syntaxError = true;
            i = SkipBlanks(line, i + 1);
            continue;
        }
        const std::size_t end = TokenEnd(line, i);
        const std::string_view token = line.substr(i, end - i);
        if (token[0] == '$') {
            statement.keyword = KeywordCode(token);
            if (name.empty()) {
                // With no name in front, everything after the keyword is the text, inner blanks
                // included, so a directory may contain spaces. Digits here are text too: "$ins 5"
                // gives the name "5" and no numbers.
                statement.name.assign(Trim(line.substr(end)));
                return true;
            }
            // The word nearest the keyword is the name: "Grand Piano $ins 5" is named "Piano".
            // Without a keyword the first word wins, so "Grand Piano" alone is named "Grand".
            statement.name.assign(name);
            statement.named = true;
            i = ReadNumbers(line, end, statement);
            // What follows the numbers is not read, but a comma there is still an error.
            for (i = SkipBlanks(line, i); i < line.size(); i = SkipBlanks(line, TokenEnd(line, i)))
                statement.syntaxError |= line[i] == ',';
            return true;
        } else {
            if (first.empty())
                first = token;
            name = token;
        }
        i = SkipBlanks(line, end);
    }
    // A line of nothing but commas still counts as a statement, so that its error gets reported.
    if (first.empty())
        return statement.syntaxError;
    statement.name.assign(first);
    statement.named = true;
    return true;
}

bool NextListStatement(std::string_view text, std::size_t& position, ListStatement& statement,
                       const MessageSink& sink) {
    while (position < text.size()) {
        const std::size_t newline = text.find('\n', position);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, end - position);
        // The position moves on before the line is judged, so skipping a line cannot loop forever.
        position = newline == std::string_view::npos ? text.size() : newline + 1;
        // The carriage return goes first so that it does not count towards the length limit; a
        // comment does count.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kMaxListLine) {
            Report(sink, Format("error in .inp: line longer than %lu characters skipped", static_cast<unsigned long>(kMaxListLine)));
            continue;
        }
        if (!ParseListLine(line, statement))
            continue;
        if (statement.syntaxError)
            Report(sink, "error in .inp");
        return true;
    }
    return false;
}

std::string ListMapHeader(std::string_view instrumentDirectory, std::string_view waveDirectory) {
    std::string header = ";/******** Begin Map.ini ************************\n";
    header += "$ins ";
    header += instrumentDirectory;
    header += "\n$pcm ";
    header += waveDirectory;
    header += "\n;/******** End Map.ini **************************\n";
    header += ";/******** Begin Instruments List ***************\n";
    return header;
}

std::string ListInstrumentLine(std::string_view name, int program, int variation) {
    // The view need not end in a NUL, hence the explicit length. The name should be one word,
    // since ParseListLine keeps only the last word before the keyword.
    return Format("%.*s\t\t$ins\t%d,%d\t;User instrument\n", static_cast<int>(name.size()), name.data(), program,
                  variation);
}

std::string ListDrumSetLines(std::string_view instrument, int program, int lowKey, int highKey) {
    const std::string set = Format("Drm%d", program);
    std::string lines = Format("%s\t\t$drm\t%d,%d,%d\t;User Drumset Prog %d, Key %d to %d\n", set.c_str(), program,
                               lowKey, highKey, program, lowKey, highKey);
    // Both ends are included: keys 35 to 37 give three instrument lines. A low key above the high
    // key gives none, only the opening and closing lines.
    for (int key = lowKey; key <= highKey; ++key) {
        lines.append(instrument);
        lines += '\n';
    }
    lines += "$end\n";
    return lines;
}

} // namespace toolkit
