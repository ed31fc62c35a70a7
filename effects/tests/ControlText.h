// Control messages as tests compare them: "number:byte" or "number:byte,byte", blank-separated.
#pragma once

#include <string>
#include <vector>

#include "core/Controls.h"

namespace ravelo_test {

inline std::string ControlText(const std::vector<ravelo::DspControl>& controls) {
    std::string out;
    for (const ravelo::DspControl& c : controls) {
        out += (out.empty() ? "" : " ") + std::to_string(c.number) + ":" + std::to_string(c.bytes[0]);
        if (c.length == 2)
            out += "," + std::to_string(c.bytes[1]);
    }
    return out;
}

} // namespace ravelo_test
