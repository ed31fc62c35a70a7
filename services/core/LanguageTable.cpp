#include "LanguageTable.h"

namespace lumora {

namespace {

// Each language is chosen by its primary language and a range of sub-languages:
// the identifiers 0x0407..0x1407 are sub-languages 1..5 of German, and so on.
struct LanguageRule {
    uint16_t primary;
    uint16_t lastSubLanguage;
    uint16_t interfaceLanguage;
};

constexpr LanguageRule kRules[] = {
    {0x07, 5, 0x407},  // German
    {0x0A, 20, 0x40A}, // Spanish
    {0x0C, 5, 0x40C},  // French
    {0x10, 2, 0x410},  // Italian
    {0x13, 2, 0x413},  // Dutch
};

} // namespace

uint16_t SelectInterfaceLanguage(uint16_t userLanguage) {
    const uint16_t primary = userLanguage & 0x3FF;
    const uint16_t sub = userLanguage >> 10;
    for (const LanguageRule& rule : kRules) {
        if (primary == rule.primary && sub >= 1 && sub <= rule.lastSubLanguage)
            return rule.interfaceLanguage;
    }
    return 0x409;
}

} // namespace lumora
