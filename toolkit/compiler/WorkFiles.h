// Names of the files a compile creates in its working directory.
#pragma once

namespace toolkit {

constexpr const char* kReportFile = "Report.txt";  // the job's report
constexpr const char* kLogFile = "report";         // the compile log
constexpr const char* kMapFile = "map.ini";
constexpr const char* kListFile = "94L.tmp";
constexpr const char* kParameterFile = "param.tmp";

// The table-sharing files of a parameter page.
constexpr const char* kLfoTables = "lfo.tmp";
constexpr const char* kEnvelopeTables = "eg.tmp";
constexpr const char* kRoutingTables = "tab.tmp";
constexpr const char* kKeyboardTables = "kbd.tmp";
constexpr const char* kEnvelopeLengths = "leneg.tmp";
constexpr const char* kKeyboardLengths = "lenkbd.tmp";
constexpr const char* kKeyboardUseTables = "nkbd.tmp";
constexpr const char* kKeyboardUsePositions = "poskbd.tmp";
constexpr const char* kLfoUsePositions = "poslfo.tmp";
constexpr const char* kEnvelopeUsePositions = "poseg.tmp";
constexpr const char* kRoutingUsePositions = "postab.tmp";
constexpr const char* kLfoPointers = "ptrlfo.tmp";
constexpr const char* kEnvelopePointers = "ptreg.tmp";
constexpr const char* kKeyboardPointers = "ptrkbd.tmp";
constexpr const char* kRoutingPointers = "ptrtab.tmp";

// Removed when a compile succeeds; left for inspection when it fails.
constexpr const char* kCompileWorkFiles[] = {
    kLfoPointers, kEnvelopePointers, kEnvelopeLengths, kKeyboardPointers, kLfoUsePositions,
    kEnvelopeUsePositions, kKeyboardUsePositions, kLfoTables, kEnvelopeTables, kKeyboardTables,
    kKeyboardUseTables, kKeyboardLengths, kRoutingPointers, kRoutingUsePositions, kRoutingTables,
    kParameterFile, kMapFile, kLogFile};

// Removed by ClearFiles: what the bank description object and a job leave behind.
constexpr const char* kJobLeftovers[] = {kListFile, "94i.tmp", "smp.tmp", kReportFile};

} // namespace toolkit
