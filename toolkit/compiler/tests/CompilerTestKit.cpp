/*
 * Runs the bank compiler on bytes written to a temporary directory and gathers what it reports and
 * produces in one CompileRun for the tests. The receivers set on CompileOutput fill the messages,
 * report and progress while Convert runs, and the progress receiver also copies the map and the
 * log. After a successful compile the bank is parsed first, because its PARA and SAMP offsets are
 * needed to cut out the words. ExpectBankInvariants then compares the relocated fields with the
 * map copied earlier.
 */
#include "CompilerTestKit.h"

#include <algorithm>

#include "compiler/VoiceLayout.h"
#include "compiler/WaveMapper.h"
#include "format/Bank94k.h"
#include "format/MapIni.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit::testing {

namespace {

// The offset and size are in bytes, and an odd last byte is left out of the result.
std::vector<std::uint16_t> Words(const Bytes& data, std::uint64_t offset, std::uint32_t size) {
    std::vector<std::uint16_t> words(size / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        ReadU16(data.data(), data.size(), offset + 2 * i, words[i]);
    return words;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Only a '\r' directly before '\n' is dropped; one standing alone or ending the file is kept.
std::string ReadTextFile(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text.push_back(static_cast<char>(bytes[i]));
    return text;
}

// The whole message must match, including a closing line end if it has one.
bool CompileRun::Said(const std::string& text) const {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

CompileRun RunCompile(const TempDir& dir, const Bytes& source, const RunOptions& options) {
    CompileRun run;
    const std::string sourcePath = dir.File("bank.94k");
    const std::string outputPath = dir.File("bank.94b");
    WriteFile(sourcePath, source);
    CompileOutput output;
    output.messages = [&run](const std::string& text) { run.messages.push_back(text); };
    output.report = [&run](const std::string& text) { run.report += text; };
    output.progress = [&](const std::string& text) {
        run.progress.push_back(text);
        // The map has to be copied at this stage, while the working file still exists, since the
        // invariants need it after Convert returns.
        if (StartsWith(text, "Compiling: making final file")) {
            run.mapIni = ReadTextFile(dir.File("map.ini"));
            run.log = ReadTextFile(dir.File("report"));
        }
        // The test for an empty stopAt comes first because an empty prefix matches every text and
        // would stop the compile at its first progress report.
        return !options.stopAt.empty() && StartsWith(text, options.stopAt);
    };
    CompileSettings settings;
    settings.workDirectory = dir.File("");
    settings.optimise = options.optimise;
    settings.samples = options.samples;
    settings.parameters = options.parameters;
    BankCompiler compiler(settings, output);
    FileSource file;
    EXPECT_TRUE(file.Open(sourcePath));
    run.ok = compiler.Convert(file, outputPath, options.clip, options.blockSizeLimit);
    // A compile that failed may not have reached the final stage, so the map and log are read
    // here; bank, parsed, para and samp stay empty.
    if (!run.ok) {
        run.mapIni = ReadTextFile(dir.File("map.ini"));
        run.log = ReadTextFile(dir.File("report"));
        return run;
    }
    run.bank = ReadFileBytes(outputPath);
    std::string error;
    if (!CheckCompiledBank(run.bank.data(), run.bank.size(), outputPath, run.parsed, error)) {
        ADD_FAILURE() << "the compiled bank does not read back: " << error;
        return run;
    }
    run.para = Words(run.bank, run.parsed.paraOffset, run.parsed.paraSize);
    run.samp = Words(run.bank, run.parsed.sampOffset, run.parsed.sampSize);
    ExpectBankInvariants(run);
    return run;
}

void ExpectBankInvariants(const CompileRun& run) {
    std::vector<MapEntry> map;
    std::string error;
    ASSERT_TRUE(ParseMapIni(run.mapIni, map, error)) << error;
    const std::uint64_t sampleWords = run.samp.size();
    // The end in the map counts from the page's start. A 16-bit wave whose end reaches past a page
    // is the exception: it begins at word 0 of the image, so its end is taken as it is.
    const auto inSamples = [&](const MapEntry& entry) {
        const std::uint64_t base = entry.lane == kLane16Bit && entry.end >= kSamplePageSize
                                       ? 0
                                       : static_cast<std::uint64_t>(entry.page) * kSamplePageSize;
        return base + entry.end < sampleWords;
    };
    // The 18 address bits a field holds, against the wave's place.
    const auto holds = [](const MapEntry& entry, std::uint32_t address) {
        // Unsigned subtraction checks both bounds at once. For a wave at 0x10 to 0x1f, address
        // 0x12 gives 2 and passes, while 0x0f wraps to 0x3ffff and fails.
        return ((address - entry.start) & (kSamplePageSize - 1)) <= entry.end - entry.start;
    };
    for (const Relocation& relocation : run.parsed.relocations) {
        const std::uint32_t word = relocation.offset / 2;
        ASSERT_LT(word + 1, run.para.size());
        if (relocation.kind == kRelocParameter) {
            // The stored pointer counts from the start of its parameter page, so the page's first
            // word is added before comparing with the whole of PARA.
            const std::uint64_t target = static_cast<std::uint64_t>(relocation.page) * kParameterPageWords + run.para[word];
            EXPECT_LT(target, run.para.size()) << "pointer at PARA word " << word;
            continue;
        }
        bool found = false;
        if (relocation.kind == kRelocSample) {
            const std::uint32_t value = run.para[word] | static_cast<std::uint32_t>(run.para[word + 1]) << 16;
            // The address is in the upper 18 bits; the lower 14 hold other voice data and are
            // ignored.
            const std::uint32_t address = value >> 14;
            for (const MapEntry& entry : map) {
                // A 16-bit wave's code is its page alone, while lane 1 adds 128, so page 0 of that
                // lane has code 128.
                const std::uint32_t code = entry.lane == kLane16Bit ? entry.page : 128u * entry.lane + entry.page;
                found |= code == relocation.page && holds(entry, address) && inSamples(entry);
            }
        } else {
            ASSERT_LT(word + 2, run.para.size());
            // The first word holds address bits 2-17 and the top of the second holds bits 0-1: 9
            // and 0x4001 give 9 x 4 + 1 = 37.
            const std::uint32_t address = static_cast<std::uint32_t>(run.para[word]) << 2 | run.para[word + 1] >> 14;
            const std::uint32_t page = run.para[word + 2] >> 6;
            for (const MapEntry& entry : map)
                found |= entry.page == page && holds(entry, address) && inSamples(entry);
        }
        EXPECT_TRUE(found) << "sample address field at PARA word " << word << " (kind "
                           << static_cast<int>(relocation.kind) << ") is in no wave of SAMP";
    }
}

} // namespace toolkit::testing
