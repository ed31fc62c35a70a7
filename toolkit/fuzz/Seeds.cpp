// Seed inputs: small valid files of every kind, made with the toolkit's own writers.
#include "Targets.h"

#include "format/Bank94b.h"
#include "format/Bank94k.h"
#include "format/Chunk.h"
#include "format/Instrument94i.h"
#include "format/InstrumentList.h"
#include "format/MapIni.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit::fuzz {

namespace {

// Builds the valid inputs that the fuzz targets start from, all in memory and with fixed contents.
// Small builders feed larger ones: the list text, the instrument and the ramp waves serve as seeds
// of their own and also go into the user banks. Seeds picks the builders by target name, so its
// strings must match those in the target table.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The literal lines add forms that the line writers may not give: tabs between fields, a trailing
// comment, a statement without a name and a "$drm" with three numbers.
std::string SampleList() {
    return ListMapHeader("c:\\banks\\", "c:\\banks\\") + ListInstrumentLine("piano", 0, 0) +
           "strings\t\t$ins\t48\t;User instrument\n$pag\n" + ListDrumSetLines("kick", 0, 35, 36) +
           "drm0b0      $drm 0,36,37\nd0k36 $exc 1\nd0k37\n$end\n";
}

// The two tables have three keys and two keys, the two sizes the Instrument target allows. Wave
// names are padded to 13 characters before the extension.
Bytes SampleInstrument() {
    const std::vector<WaveReference> waves = {{"piano        wav", 0, 99, 16, 0}, {"hat          smp", 2, 9, 8, 1}};
    const std::vector<KeyboardTable> tables = {{0, 0, {{1, 10}, {60, 20}, {100, 30}}}, {1, 0, {{1, 5}, {127, 6}}}};
    return BuildInstrumentFile(waves, tables, Bytes{0x03, 0x80, 0x06, 0x00, 0x10, 0x00, 0xEC, 0xB5});
}

std::vector<std::int16_t> Ramp(int count) {
    std::vector<std::int16_t> samples;
    // The values climb from -15000 in steps of 300, so 100 samples end at 14700. Up to 160 samples
    // fit 16 bits.
    for (int i = 0; i < count; ++i)
        samples.push_back(static_cast<std::int16_t>(i * 300 - 15000));
    return samples;
}

// Lays out what the Wave target takes apart: the kind in byte 0, first in bytes 1 to 4, last in
// bytes 5 to 8, and the file from byte 9 on.
Bytes WaveInput(std::uint8_t kind, std::uint32_t first, std::uint32_t last, const Bytes& file) {
    Bytes input = {kind};
    PutU32(input, first);
    PutU32(input, last);
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

Bytes SampleUserBank() {
    UserBankContent content;
    content.name = "seed";
    content.flag = 1;
    content.list = SampleList();
    content.instruments = {{"piano        94i", 1234, 0}};
    content.instrumentFiles = {SampleInstrument()};
    // The waves and waveFiles lists run in parallel, as do the instrument lists. The ranges stay
    // inside the files: 0 to 99 of 100 samples, and 2 to 9 of 10.
    content.waves = {{"piano        wav", 0, 99, 77, 1, 16, 0}, {"hat          smp", 2, 9, 55, 1, 8, 0}};
    content.waveFiles = {BuildWavFile(Ramp(100), 44100), BuildSmpFile(Ramp(10))};
    Bytes out;
    VectorSink sink(out);
    WriteUserBank(sink, content, nullptr);
    return out;
}

// The order the DLS extraction writes: data chunks first, indexes after.
Bytes ExtractedUserBank() {
    Bytes file;
    PutPrio(file, "dls", 127);
    // The size before the chunk is added is the offset of its header, which the index entry below
    // needs. The wave offset is taken the same way.
    const auto instrumentAt = static_cast<std::uint32_t>(file.size());
    PutChunk(file, ".94I", SampleInstrument());
    const auto waveAt = static_cast<std::uint32_t>(file.size());
    PutChunk(file, ".WAV", BuildWavFile(Ramp(40), 22050));
    Bytes insx;
    PutInsxEntry(insx, {"p0b0         94i", instrumentAt, instrumentAt}, 0);
    Bytes pcmx;
    PutPcmxEntry(pcmx, {"wav0         wav", 0, 39, 0, 1, 16, waveAt}, 0);
    PutChunk(file, "INSX", insx);
    PutChunk(file, "PCMX", pcmx);
    PutChunk(file, ".94L", Text("p0b0      $ins 0,0\n"));
    return file;
}

// The two flags choose which parts the bank holds, and sample relocations are added only when
// samples are present.
Bytes SampleCompiledBank(bool parameters, bool samples, std::uint32_t largeWaveFlag) {
    Bytes source;
    PutPrio(source, "seed", 1);
    Bytes parameterData(64);
    for (std::size_t i = 0; i < parameterData.size(); ++i)
        parameterData[i] = static_cast<std::uint8_t>(i * 7);
    Bytes sampleData(48, 0x11);
    MemorySource sourceFile(source);
    MemorySource parameterFile(parameterData);
    MemorySource sampleFile(sampleData);
    CompiledBankParts parts;
    parts.parameters = parameters;
    parts.samples = samples;
    // Listed in rising order, since the CompiledBank target compares the rewritten file only for a
    // sorted program map.
    parts.instruments = {{0, 0, 0, 0}, {0, 1, 0, 8}, {40, 0, 0, 16}};
    parts.drums = {{0, 0, 0, 24}};
    // Relocation offsets must be even and leave 2 bytes inside the 64 bytes of parameters, as the
    // target checks.
    parts.relocations = {{2, kRelocParameter, 0}, {20, kRelocParameter, 0}};
    if (samples)
        parts.relocations.insert(parts.relocations.end(), {{10, kRelocSample, 0}, {30, kRelocSampleAlgo20, 0}});
    // The parts hold pointers to these local sources, which must live until MakeBinary returns.
    parts.parameterFile = &parameterFile;
    parts.parameterSize = parameterData.size();
    parts.sampleFile = &sampleFile;
    parts.sampleSize = sampleData.size();
    parts.largeWaveFlag = largeWaveFlag;
    Bytes out;
    VectorSink sink(out);
    MakeBinary(sourceFile, sink, parts, nullptr);
    return out;
}

std::string SampleMap() {
    std::string text = MapIniHeader();
    text += FormatMapLine({"choir.wav", 0, 0, 0x4FFFF, 0, kLane16Bit, true});
    // This entry and the next adjoin: one ends at 0x73 and the other starts at 0x74.
    text += FormatMapLine({"piano.wav", 1, 0x10, 0x73, 0, kLane16Bit, false});
    text += FormatMapLine({"hat.smp", 1, 0x74, 0x7B, 2, kLaneLow, false});
    text += FormatMapTotal(640.2);
    return text;
}

} // namespace

std::vector<std::pair<std::string, Bytes>> Seeds(const std::string& target) {
    if (target == "user_bank")
        return {{"toolkit.94k", SampleUserBank()}, {"extracted.94k", ExtractedUserBank()}};
    if (target == "list")
        return {{"bank.94l", Text(SampleList())}};
    if (target == "instrument")
        return {{"piano.94i", SampleInstrument()}};
    // The ".wav" range runs 6 samples past the 100 in the file, so the seed reaches the padding
    // case. A ".smp" gets no padding, so its range ends on the last sample.
    if (target == "wave")
        return {{"ramp.wav", WaveInput(0, 10, 105, BuildWavFile(Ramp(100), 44100))},
                {"ramp.smp", WaveInput(1, 0, 9, BuildSmpFile(Ramp(10)))}};
    if (target == "map_ini")
        return {{"map.ini", Text(SampleMap())}};
    // Covers all four settings of the parameter and sample flags.
    if (target == "compiled_bank")
        return {{"full.94b", SampleCompiledBank(true, true, 2)},
                {"parameters.94b", SampleCompiledBank(true, false, 0)},
                {"samples.94b", SampleCompiledBank(false, true, 1)},
                {"prio.94b", SampleCompiledBank(false, false, 0)}};
    // An unknown target name gives no seeds.
    return {};
}

} // namespace toolkit::fuzz
