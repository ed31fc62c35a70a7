/*
 * Builds compiled bank files for tests. SmallBank fills a spec with recognisable words, MakeBank
 * runs the spec through the toolkit's own MakeBinary over in-memory sources, and TempBankFile
 * keeps the resulting bytes on disk for as long as the object lives.
 */
#include "BankFixture.h"

#include <fstream>
#include <stdexcept>

#include "format/Bank94k.h"

namespace fixture {

namespace {

toolkit::Bytes Bytes(const std::vector<uint16_t>& words) {
    toolkit::Bytes bytes;
    for (uint16_t w : words)
        toolkit::PutU16(bytes, w);
    return bytes;
}

} // namespace

BankSpec SmallBank(const std::string& name, uint8_t priority, const std::vector<std::pair<uint8_t, uint8_t>>& programs) {
    BankSpec spec;
    spec.name = name;
    spec.priority = priority;
    for (const auto& [program, variation] : programs)
        spec.instruments.push_back({program, variation, 0, 0});
    spec.parameters.assign(16, 0x1111);
    spec.samples.assign(16, 0x2222);
    return spec;
}

toolkit::Bytes MakeBank(const BankSpec& spec) {
    toolkit::Bytes source;
    toolkit::PutPrio(source, spec.name, spec.priority);
    const toolkit::Bytes parameters = Bytes(spec.parameters);
    const toolkit::Bytes samples = Bytes(spec.samples);
    toolkit::MemorySource sourceFile(source), parameterFile(parameters), sampleFile(samples);
    toolkit::CompiledBankParts parts;
    parts.parameters = spec.withParameters;
    parts.samples = spec.withSamples;
    parts.instruments = spec.instruments;
    parts.drums = spec.drums;
    parts.relocations = spec.relocations;
    parts.parameterFile = &parameterFile;
    // Sizes are counted in bytes, so the 16 words SmallBank assigns give 32 here.
    parts.parameterSize = parameters.size();
    parts.sampleFile = &sampleFile;
    parts.sampleSize = samples.size();
    parts.largeWaveFlag = spec.largeWaveFlag;
    toolkit::Bytes out;
    toolkit::VectorSink sink(out);
    // A refused spec throws, so a test cannot go on with a half-written bank.
    if (!toolkit::MakeBinary(sourceFile, sink, parts, nullptr))
        throw std::runtime_error("MakeBinary refused the fixture");
    return out;
}

TempBankFile::TempBankFile(const std::string& name, const BankSpec& spec)
    : path_(std::filesystem::temp_directory_path() / name) {
    const toolkit::Bytes bytes = MakeBank(spec);
    std::ofstream out(path_, std::ios::binary);
    // A failed open leaves the stream in its failed state, so the write fails too and written_
    // covers both.
    written_ = static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

TempBankFile::~TempBankFile() {
    // The overload taking an error code does not throw when the file is already gone, as a
    // destructor needs.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace fixture
