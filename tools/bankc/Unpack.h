// bankc unpack: the files a bank description (".94k") holds, written into a folder as
// they are stored (each instrument file, each wave file), with the description's list as
// "<description name>.94l" whose map header names that folder. Importing that list on the
// Bank Compiler page makes the description again, to be edited there.
#pragma once

#include <string>

#include "format/Message.h"

namespace bankc {

// Unpacks `description` into `folder` (made when missing). Every file is written under a
// temporary name and put in place when whole. Messages go to `sink`; false on any
// failure (a file named in the description's index that is no plain file name, a chunk
// that cannot be read, a file that cannot be written).
bool Unpack(const std::string& description, const std::string& folder, const toolkit::MessageSink& sink);

// The list with each map header line ("$ins"/"$pcm" with a folder and no numbers) naming
// `folder` instead; every other line is kept byte for byte.
std::string ListForFolder(const std::string& list, const std::string& folder);

} // namespace bankc
