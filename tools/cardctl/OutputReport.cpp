#include "OutputReport.h"

#include <cstdio>

namespace cardctl {

std::string FormatMixer(const std::vector<card::MixerControl>& controls) {
    std::string text;
    char line[160];
    for (const card::MixerControl& c : controls) {
        std::snprintf(line, sizeof(line), "control %u  %-15s left %5u  right %5u  (set %u times)\n", c.id,
                      c.name.c_str(), c.left, c.right, c.changes);
        text += line;
    }
    return text;
}

} // namespace cardctl
