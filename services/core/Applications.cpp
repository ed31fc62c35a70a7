/*
 * Ties each application id to its caption and icon resources, judges whether a driver refusal can
 * be ignored, and builds the text explaining it. ComposeExplanation fetches every piece through
 * the caller's TextLoader and fills the placeholders with Substitute. The table is constant and no
 * call leaves state behind.
 */
#include "core/Applications.h"

#include "lumora_res.h"

namespace lumora {

namespace {

constexpr Application kApplications[] = {
    {1, IDS_APP_TESSALY, IDI_APP_TESSALY},
    {2, IDS_APP_CALDERY, IDI_APP_CALDERY},
    {4, IDS_APP_OCTAVO, IDI_APP_OCTAVO},
    {8, IDS_APP_RAVELO, IDI_APP_RAVELO},
    {16, IDS_APP_MIRELLE, IDI_APP_MIRELLE},
    {32, IDS_APP_MANAGER, IDI_APP_MANAGER},
    {255, IDS_APP_UNKNOWN, IDI_APP_OCTAVO},
};

} // namespace

// Matches whole ids, not bits: 3 finds nothing although 1 and 2 are listed. The result points into
// the static table, so callers never free it.
const Application* FindApplication(uint32_t id) {
    for (const Application& app : kApplications)
        if (app.id == id)
            return &app;
    return nullptr;
}

bool IgnoreAllowed(uint16_t answer) {
    if (answer == kIgnorableConflict || answer == kIgnorable || answer == kMayRun)
        return true;
    // 0xFFFF and 0xFFFE both contain bit 0x400, so they must be accepted before this test. An
    // answer such as 0x0C00 matches no listed value and is refused here.
    return (answer & kConfigurationBit) == 0;
}

std::string Substitute(const std::string& format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                // Inserted arguments are not scanned again, so a "%s" inside a name stays literal.
                if (next != args.end())
                    out += *next++;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        // Also reached by a lone "%" at the end and by pairs such as "%d", which are copied
        // unchanged.
        out += format[i];
    }
    return out;
}

std::string ComposeExplanation(uint32_t id, const TextLoader& text) {
    const std::string tessaly = text(IDS_APP_TESSALY);
    const std::string caldery = text(IDS_APP_CALDERY);
    auto title = [&](unsigned name) { return Substitute(text(IDS_CANT_LAUNCH), {text(name)}); };
    const std::string together = Substitute(text(IDS_NOT_TOGETHER), {tessaly, caldery});
    switch (id) {
    case 1:
        return title(IDS_APP_TESSALY) + "\n" + together;
    case 2:
        return title(IDS_APP_CALDERY) + "\n" + text(IDS_NOT_TWICE) + "\n" + together;
    case 4:
        return title(IDS_APP_OCTAVO) + "\n" + text(IDS_NOT_TWICE) + "\n" +
               Substitute(text(IDS_NOT_IN_MODE), {text(IDS_MODE_MULTIMEDIA)});
    case 8:
        return title(IDS_APP_RAVELO) + "\n" + Substitute(text(IDS_NOT_IN_MODE), {text(IDS_MODE_OCTAVO)});
    case 16:
        return title(IDS_APP_MIRELLE);
    default:
        return title(IDS_APP_NOT_REGISTERED);
    }
}

} // namespace lumora
