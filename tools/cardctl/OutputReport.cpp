/*
 * Prints the levels of the mixer, the length and peaks of each wave output's samples, and the
 * joystick's position. The functions are independent, and the peaks are computed here from the
 * samples on each call.
 */
#include "OutputReport.h"

#include <cstdio>
#include <cstdlib>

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

std::string FormatWaveOutputs(const std::vector<std::vector<int16_t>>& speakers) {
    std::string text;
    char line[160];
    for (size_t n = 0; n < speakers.size(); ++n) {
        int peak[card::kSpeakers] = {};
        for (size_t i = 0; i < speakers[n].size(); ++i) {
            // Samples are interleaved by speaker, so index modulo kSpeakers picks the peak to
            // raise. Working in int lets -32768 give a level of 32768, which int16_t cannot hold.
            const int level = std::abs(static_cast<int>(speakers[n][i]));
            int& p = peak[i % card::kSpeakers];
            p = level > p ? level : p;
        }
        // Dividing by the speakers gives frames, then by 44100 seconds: 352800 samples are 2.00 s.
        // Outputs are numbered from 1, so speakers[1] is "Wave nb 2".
        std::snprintf(line, sizeof(line),
                      "Wave nb %zu  %6.2f s  peaks front left %5d  front right %5d  rear left %5d  rear right %5d\n",
                      n + 1, speakers[n].size() / double(card::kSpeakers) / 44100.0, peak[0], peak[1], peak[2], peak[3]);
        text += line;
    }
    return text;
}

std::string FormatGamePort(const card::GamePortState& state) {
    if (!state.present)
        return "game port: no joystick\n";
    char line[96];
    std::snprintf(line, sizeof(line), "game port: joystick at x %u y %u, buttons 0x%X\n", state.x, state.y,
                  state.buttons);
    return line;
}

} // namespace cardctl
