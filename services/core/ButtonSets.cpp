/*
 * Picks the message box's buttons by using the style as an index into a constant table, so the
 * order of the rows is the mapping.
 */
#include "core/ButtonSets.h"

#include "lumora_res.h"

namespace lumora {

namespace {

// The system's standard button results.
enum : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

constexpr BoxButton kHidden = {0, 0};

constexpr ButtonSet kSets[] = {
    {{{IDS_OK, kOk}, kHidden, kHidden}},
    {{{IDS_OK, kOk}, {IDS_CANCEL, kCancel}, kHidden}},
    {{{IDS_ABORT, kAbort}, {IDS_RETRY, kRetry}, {IDS_IGNORE, kIgnore}}},
    {{{IDS_YES, kYes}, {IDS_NO, kNo}, {IDS_CANCEL, kCancel}}},
    {{{IDS_YES, kYes}, {IDS_NO, kNo}, kHidden}},
    {{{IDS_RETRY, kRetry}, {IDS_CANCEL, kCancel}, kHidden}},
};

} // namespace

ButtonSet ButtonSetForStyle(uint32_t style) {
    // Six rows make 5 the last valid index; 0x24, for example, falls back to row 0.
    return style < sizeof(kSets) / sizeof(kSets[0]) ? kSets[style] : kSets[0];
}

} // namespace lumora
