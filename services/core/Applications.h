// The suite's application identifiers: display names, icons, the conflict explanations
// and the rule that decides whether a refusal may be ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace lumora {

// Loads a library text by number in the current language ("" when missing).
using TextLoader = std::function<std::string(unsigned id)>;

// Driver answers that matter to the library.
constexpr uint16_t kMayRun = 0xFFFF;
constexpr uint16_t kIgnorable = 0xFFFE;
constexpr uint16_t kIgnorableConflict = 0x800;
constexpr uint16_t kConfigurationBit = 0x400;

// Identifiers of the card's wave ports, used only by the port test.
constexpr uint16_t kWavePlaybackPorts = 18;
constexpr uint16_t kWaveRecordPorts = 20;
constexpr uint16_t kPortTestApplication = 32;

struct Application {
    uint16_t id;
    unsigned nameText;
    unsigned icon;
};

// The entry for `id` (255 is "any other"); null for an id that is not in the table.
const Application* FindApplication(uint32_t id);

// True when the conflict dialog offers "Ignore" for this driver answer: a configuration
// conflict (bit 0x400) cannot be ignored, except for the answers that are always ignorable.
bool IgnoreAllowed(uint16_t answer);

// The conflict dialog's text for `id`: the explanation lines joined with line breaks.
std::string ComposeExplanation(uint32_t id, const TextLoader& text);

// Replaces each "%s" of `format` in turn with the next argument ("%%" gives "%"); a
// "%s" past the last argument becomes empty. Other characters stay as they are, so a
// translated text can never read past its arguments.
std::string Substitute(const std::string& format, std::initializer_list<std::string> args);

} // namespace lumora
