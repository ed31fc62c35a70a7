/*
 * Builds compiled banks in memory from a few parts and can keep one in a temporary file for the
 * length of a test. SmallBank fills a BankContents, MakeBank turns it into bytes through the
 * toolkit's MakeBinary, and TempBankFile writes those bytes out and removes the file again.
 */
#include "BankFixture.h"

#include <fstream>
#include <stdexcept>

#include "common/Process.h"
#include "format/Bank94k.h"

using namespace common;

namespace fixture {

namespace {

// Inside this namespace the name Bytes finds this function before the type, so the type is spelled
// common::Bytes throughout.
common::Bytes Bytes(const std::vector<uint16_t>& words) {
    common::Bytes bytes;
    for (uint16_t w : words)
        common::PutU16(bytes, w);
    return bytes;
}

} // namespace

BankContents SmallBank(const std::string& name, uint8_t priority, const std::vector<std::pair<uint8_t, uint8_t>>& programs) {
    BankContents contents;
    contents.name = name;
    contents.priority = priority;
    for (const auto& [program, variation] : programs)
        contents.instruments.push_back({program, variation, 0, 0});
    contents.parameters.assign(16, 0x1111);
    contents.samples.assign(16, 0x2222);
    return contents;
}

common::Bytes MakeBank(const BankContents& contents) {
    common::Bytes source;
    toolkit::PutPrio(source, contents.name, contents.priority);
    const common::Bytes parameters = Bytes(contents.parameters);
    const common::Bytes samples = Bytes(contents.samples);
    toolkit::MemorySource sourceFile(source), parameterFile(parameters), sampleFile(samples);
    toolkit::CompiledBankParts parts;
    parts.parameters = contents.withParameters;
    parts.samples = contents.withSamples;
    parts.instruments = contents.instruments;
    parts.drums = contents.drums;
    parts.relocations = contents.relocations;
    // parts only points at the two sources, so they must outlive the MakeBinary call. The sizes
    // count bytes: 16 words give 32.
    parts.parameterFile = &parameterFile;
    parts.parameterSize = parameters.size();
    parts.sampleFile = &sampleFile;
    parts.sampleSize = samples.size();
    parts.largeWaveFlag = contents.largeWaveFlag;
    common::Bytes out;
    toolkit::VectorSink sink(out);
    if (!toolkit::MakeBinary(sourceFile, sink, parts, nullptr))
        throw std::runtime_error("MakeBinary refused the fixture");
    return out;
}

TempBankFile::TempBankFile(const std::string& name, const BankContents& contents)
    : path_(std::filesystem::temp_directory_path() / (std::to_string(common::CurrentProcessId()) + "-" + name)) {
    // Building comes before the file is opened, so a throw from MakeBank leaves no file behind;
    // the destructor would not run to remove it.
    const common::Bytes bytes = MakeBank(contents);
    std::ofstream out(path_, std::ios::binary);
    written_ = static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

TempBankFile::~TempBankFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace fixture
