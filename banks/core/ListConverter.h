// The bank manager's own writer of bank descriptions: a bank list (".94l") becomes a
// ".94k" holding the list, an index of the instruments and waves it names, and a copy of
// each of those files. Its indexes are what the bank description object expects: one
// record per instrument file, and wave reference counts that count every use of a wave
// by an instrument line or drum key, so removing one use never drops a wave still used.
#pragma once

#include <functional>
#include <string>

namespace tessaly {

struct SConvertHooks {
    // A failure for the user; the conversion ends after it.
    std::function<void(const std::string& text)> message;
    // The notice before the work starts; false (cancelled) ends the conversion.
    std::function<bool(const std::string& text)> confirm;
    // Before each statement: the list and the number of statements read so far.
    std::function<void(const std::string& listPath, int statements)> progress;
    // Asked between statements; true ends the conversion.
    std::function<bool()> stopRequested;
};

// Converts `listPath` into `descriptionPath` (empty: the list path with "94k" after its
// last '.'). The working files "94i.tmp" and "smp.tmp" live in the description's folder
// and are removed on every path; the description is written under a temporary name and
// put in place only when complete. True on success.
bool ConvertListToDescription(const std::string& listPath, const std::string& descriptionPath,
                              const SConvertHooks& hooks);

// The bank name of a list: its file name up to its first '.', blank padded and cut to 8.
std::string ListBankName(const std::string& listPath);

} // namespace tessaly
