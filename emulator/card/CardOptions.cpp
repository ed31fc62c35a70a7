/*
 * Turns the argument list into a CardOptions by walking it in pairs of switch and value. The
 * options go back to their defaults first, and a repeated switch takes its last value. The first
 * bad argument ends the walk with a message, while settings parsed before it stay in the options.
 */
#include "card/CardOptions.h"

#include <cctype>

namespace card {

namespace {

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool ParsePages(const std::string& text, uint32_t& pages) {
    // Three digits at most keep the sum below 1000, so it cannot overflow: "064" gives 64, but
    // "0512" is refused for its length.
    if (text.empty() || text.size() > 3)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > kMaxPages)
        return false;
    pages = value;
    return true;
}

} // namespace

bool ParseCardOptions(const std::vector<std::string>& args, CardOptions& options, std::string& error) {
    options = CardOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string name = Upper(args[i]);
        if (name != "/PAGES" && name != "/PIPE" && name != "/BANK" && name != "/SECTIONS") {
            error = "unknown switch \"" + args[i] + "\"";
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = args[i] + " needs a value";
            return false;
        }
        // The increment consumes the value, so text that looks like a switch is still taken as
        // one: /BANK /PIPE names a bank file "/PIPE".
        const std::string& value = args[++i];
        if (name == "/PAGES" && !ParsePages(value, options.pages)) {
            error = "page count \"" + value + "\" is not 1 to " + std::to_string(kMaxPages);
            return false;
        }
        if (name == "/SECTIONS" && value != "0" && value != "1") {
            error = "/SECTIONS is 0 or 1, not \"" + value + "\"";
            return false;
        }
        if (name == "/SECTIONS")
            options.sections = value == "1";
        if (name == "/PIPE")
            options.pipeName = value;
        if (name == "/BANK")
            options.bankFile = value;
    }
    return true;
}

} // namespace card
