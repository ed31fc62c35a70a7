#include "CompilerTestKit.h"

#include <algorithm>

#include "compiler/VoiceLayout.h"
#include "compiler/WaveMapper.h"
#include "format/Bank94k.h"
#include "format/MapIni.h"
#include "format/Wave.h"

namespace toolkit::testing {

namespace {

constexpr std::size_t kVoiceWords = 18;

void Put32(std::vector<std::uint16_t>& words, std::size_t at, std::uint32_t value) {
    words[at] = static_cast<std::uint16_t>(value);
    words[at + 1] = static_cast<std::uint16_t>(value >> 16);
}

std::vector<std::uint16_t> VoiceWords(const Voice& voice) {
    const std::size_t shift = voice.tremolo ? 1 : 0;
    std::vector<std::uint16_t> words(kVoiceWords + shift);
    for (std::size_t j = 0; j < words.size(); ++j)
        words[j] = static_cast<std::uint16_t>(0x1000 + j);
    words[0] = 0xB5EC;
    Put32(words, 1, 0x7F000814);
    Put32(words, 3, 0x00000132 | (voice.tremolo ? kTremoloWordBit : 0));
    if (voice.algorithm == kAlgorithm20) {
        for (std::uint32_t field : kAlgo20Fields) {
            words[field + shift] = 0;
            words[field + shift + 1] = 0x0001;
            words[field + shift + 2] = 0x0005;
        }
    } else {
        Put32(words, kStartField + shift, voice.start * 0x4000u);
        Put32(words, kLoopEndField + shift, voice.loopEnd * 0x4000u | 1);
    }
    return words;
}

std::vector<std::uint16_t> Words(const Bytes& data, std::uint64_t offset, std::uint32_t size) {
    std::vector<std::uint16_t> words(size / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        ReadU16(data.data(), data.size(), offset + 2 * i, words[i]);
    return words;
}

std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::uint16_t LayoutWord(const Voice& voice) {
    const unsigned keyboards = static_cast<unsigned>(voice.keyboards.size());
    const unsigned envelopes = static_cast<unsigned>(voice.envelopes.size());
    const unsigned lfos = static_cast<unsigned>(voice.lfos.size());
    return static_cast<std::uint16_t>(((4 - keyboards) & 7) | (2 - lfos) << 3 | (4 - envelopes) << 5 |
                                      voice.algorithm << 8);
}

std::vector<std::uint16_t> BuildMins(const std::vector<Split>& splits) {
    std::vector<std::uint16_t> words(kSplitEntryWords * splits.size());
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const Split& split = splits[i];
        std::uint16_t pointer = 0;
        if (!split.dropped) {
            const Voice& voice = split.voice;
            const std::vector<std::uint16_t> voiceWords = VoiceWords(voice);
            const std::size_t block = words.size();
            const std::size_t pointers = voice.keyboards.size() + voice.envelopes.size() + voice.lfos.size();
            std::size_t next = block + 2 + pointers + voiceWords.size();
            std::vector<std::uint16_t> tables;
            std::vector<std::uint16_t> lfoPointers;
            std::vector<std::uint16_t> envelopePointers;
            std::vector<std::uint16_t> keyboardPointers;
            const auto place = [&](const std::vector<std::uint16_t>& table, std::vector<std::uint16_t>& into) {
                into.push_back(static_cast<std::uint16_t>(next + tables.size()));
                tables.insert(tables.end(), table.begin(), table.end());
            };
            for (const auto& lfo : voice.lfos)
                place(lfo, lfoPointers);
            for (const auto& envelope : voice.envelopes)
                place(envelope, envelopePointers);
            for (const auto& keyboard : voice.keyboards)
                place(keyboard, keyboardPointers);
            std::vector<std::uint16_t> routingPointer;
            place(voice.routing, routingPointer);
            words.push_back(routingPointer[0]);
            words.push_back(LayoutWord(voice));
            words.insert(words.end(), keyboardPointers.begin(), keyboardPointers.end());
            words.insert(words.end(), envelopePointers.begin(), envelopePointers.end());
            words.insert(words.end(), lfoPointers.begin(), lfoPointers.end());
            words.insert(words.end(), voiceWords.begin(), voiceWords.end());
            words.insert(words.end(), tables.begin(), tables.end());
            pointer = static_cast<std::uint16_t>(block + 1);
        }
        words[kSplitEntryWords * i] = split.start;
        words[kSplitEntryWords * i + 1] =
            static_cast<std::uint16_t>(split.stop | (i + 1 == splits.size() ? kLastSplitBit : 0));
        words[kSplitEntryWords * i + 2] = pointer;
    }
    return words;
}

Bytes WordBytes(const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (std::uint16_t word : words)
        PutU16(bytes, word);
    return bytes;
}

WaveFile MakeWave(const std::string& name, std::uint32_t length, int seed, std::uint16_t width,
                  const std::string& type) {
    WaveFile wave;
    wave.name = name;
    wave.type = type;
    wave.width = width;
    wave.last = length - 1;
    wave.samples.resize(length);
    for (std::uint32_t i = 0; i < length; ++i)
        wave.samples[i] = static_cast<std::int16_t>(i + 1000 * seed);
    return wave;
}

WaveReference ReferenceTo(const WaveFile& wave, std::uint16_t number) {
    WaveReference reference;
    MakeIndexName(wave.name, wave.type, reference.name);
    reference.first = wave.first;
    reference.last = wave.last;
    reference.width = wave.width;
    reference.number = number;
    return reference;
}

InstrumentFile MakeInstrument(const std::string& name, const std::vector<const WaveFile*>& waves,
                              std::vector<Split> splits) {
    InstrumentFile instrument;
    instrument.name = name;
    if (splits.empty())
        splits.resize(waves.size());
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const WaveFile& wave = *waves[i];
        instrument.waves.push_back(ReferenceTo(wave, static_cast<std::uint16_t>(i)));
        if (i < splits.size()) {
            splits[i].voice.start = wave.first;
            splits[i].voice.loopEnd = wave.last;
        }
    }
    instrument.mins = BuildMins(splits);
    return instrument;
}

Bytes BuildUserBank(const std::vector<InstrumentFile>& instruments, const std::vector<WaveFile>& waves,
                    const std::string& list) {
    UserBankContent content;
    content.name = "testbank";
    for (const InstrumentFile& instrument : instruments) {
        InstrumentIndexEntry entry;
        MakeIndexName(instrument.name, "94i", entry.name);
        content.instruments.push_back(entry);
        content.instrumentFiles.push_back(instrument.raw.empty()
                                              ? BuildInstrumentFile(instrument.waves, {}, WordBytes(instrument.mins))
                                              : instrument.raw);
    }
    for (const WaveFile& wave : waves) {
        WaveIndexEntry entry;
        MakeIndexName(wave.name, wave.type, entry.name);
        entry.first = wave.first;
        entry.last = wave.last;
        entry.refCount = 1;
        entry.width = wave.width;
        content.waves.push_back(entry);
        content.waveFiles.push_back(wave.type == "smp" ? BuildSmpFile(wave.samples) : BuildWavFile(wave.samples, 44100));
    }
    content.list = list;
    Bytes file;
    VectorSink sink(file);
    EXPECT_TRUE(WriteUserBank(sink, content, nullptr));
    return file;
}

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
        if (StartsWith(text, "Compiling: making final file")) {
            run.mapIni = ReadText(dir.File("map.ini"));
            run.log = ReadText(dir.File("report"));
        }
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
    if (!run.ok) {
        run.mapIni = ReadText(dir.File("map.ini"));
        run.log = ReadText(dir.File("report"));
        return run;
    }
    run.bank = ReadFileBytes(outputPath);
    std::string error;
    if (!ReadCompiledBank(run.bank.data(), run.bank.size(), outputPath, run.parsed, error)) {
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
    const auto inSamples = [&](const MapEntry& entry) {
        const std::uint64_t base = entry.lane == kLane16Bit && entry.end >= kSamplePageSize
                                       ? 0
                                       : static_cast<std::uint64_t>(entry.page) * kSamplePageSize;
        return base + entry.end < sampleWords;
    };
    // The 18 address bits a field holds, against the wave's place.
    const auto holds = [](const MapEntry& entry, std::uint32_t address) {
        return ((address - entry.start) & (kSamplePageSize - 1)) <= entry.end - entry.start;
    };
    for (const Relocation& relocation : run.parsed.relocations) {
        const std::uint32_t word = relocation.offset / 2;
        ASSERT_LT(word + 1, run.para.size());
        if (relocation.kind == kRelocParameter) {
            const std::uint64_t target = static_cast<std::uint64_t>(relocation.page) * kParameterPageWords + run.para[word];
            EXPECT_LT(target, run.para.size()) << "pointer at PARA word " << word;
            continue;
        }
        bool found = false;
        if (relocation.kind == kRelocSample) {
            const std::uint32_t value = run.para[word] | static_cast<std::uint32_t>(run.para[word + 1]) << 16;
            const std::uint32_t address = value >> 14;
            for (const MapEntry& entry : map) {
                const std::uint32_t code = entry.lane == kLane16Bit ? entry.page : 128u * entry.lane + entry.page;
                found |= code == relocation.page && holds(entry, address) && inSamples(entry);
            }
        } else {
            ASSERT_LT(word + 2, run.para.size());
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
