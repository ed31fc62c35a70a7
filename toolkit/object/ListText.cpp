#include "object/ListText.h"


#include "common/Text.h"
#include "format/InstrumentList.h"

namespace toolkit {

namespace {

// The line of `text` that starts at `offset`, newline included; empty when no complete
// line starts there.
std::string_view LineAt(std::string_view text, std::size_t offset) {
    const std::size_t end = text.find('\n', offset);
    if (end == std::string_view::npos)
        return {};
    return text.substr(offset, end + 1 - offset);
}

} // namespace

std::string WorkingListHeader(std::string_view directory) {
    const std::string lower = common::Lower(std::string(directory));
    return ListMapHeader(lower, lower);
}

std::string_view WithoutMapHeader(std::string_view list) {
    // Lines 2 and 3 carry the directories; the other three are fixed.
    const std::string model = ListMapHeader("", "");
    std::size_t offset = 0;
    std::size_t modelOffset = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string_view line = LineAt(list, offset);
        const std::string_view expected = LineAt(model, modelOffset);
        const bool directoryLine = i == 1 || i == 2;
        const std::string_view prefix = directoryLine ? expected.substr(0, expected.size() - 1) : expected;
        if (line.size() < prefix.size() || line.substr(0, prefix.size()) != prefix ||
            (!directoryLine && line.size() != expected.size()))
            return list;
        offset += line.size();
        modelOffset += expected.size();
    }
    return list.substr(offset);
}

} // namespace toolkit
