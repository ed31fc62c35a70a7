// Whole-file helpers for the object's working files. Each opens and closes its file
// within the call; failures leave errno as the C library set it.
#pragma once

#include <string>

namespace toolkit {

// The working files of the bank description object, in the bank directory.
constexpr const char* kWorkingList = "94L.tmp";
constexpr const char* kListOld = "94L.old";       // the list while it is rewritten
constexpr const char* kListBackup = "94L.mem";    // the list while an instrument is added
constexpr const char* kInstrumentChunks = "94i.tmp";
constexpr const char* kWaveChunks = "smp.tmp";
constexpr const char* kNewBank = "94k.tmp";       // a bank being saved, until it is complete

bool ReadWholeFile(const std::string& path, std::string& text);
// Creates or truncates `path` and writes `text`; false when not all of it reached disk.
bool WriteWholeFile(const std::string& path, const std::string& text);
bool AppendToFile(const std::string& path, const std::string& text);
bool CanOpenForReading(const std::string& path);

// Removes `path` when it exists.
void RemoveFile(const std::string& path);

} // namespace toolkit
