// File dialog filters, written as "Text|pattern|Text|pattern||" pairs, turned into the
// NUL-separated list the common dialogs take. Portable: no Win32.
#pragma once

#include <string>

namespace fw {

// "Banks (*.94b)|*.94b||" -> "Banks (*.94b)\0*.94b\0\0". Pairs are kept in order; an
// empty part ends the list and a text without a pattern is dropped. An empty result
// means no filter at all.
std::string MakeFilterList(const std::string& filter);

} // namespace fw
