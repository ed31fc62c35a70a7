// The map header that opens the object's working list "94L.tmp".
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The map header for a bank in `directory`: both its directories are `directory`
// lower-cased.
std::string WorkingListHeader(std::string_view directory);

// `list` without the map header at its start (whatever its directories); `list` itself
// when it does not start with one. A bank file keeps the header of the list it was saved
// from; the object puts its own in its place when it reads the bank.
std::string_view WithoutMapHeader(std::string_view list);

} // namespace toolkit
