/*
 * Builds test banks in memory, from single voice words up to the bytes of a whole user bank. A
 * wave is made first; MakeInstrument then refers to it, points the voices at its samples and has
 * BuildMins lay out the words. BuildUserBank wraps instruments and waves as files, adds the list
 * and writes the bank. References and index entries get their names from the same MakeIndexName
 * call, so a bank is consistent only if the waves its instruments use are also passed to
 * BuildUserBank. No state is kept between calls.
 */
#include "BankFixtures.h"

#include "compiler/VoiceLayout.h"
#include "format/Bank94k.h"
#include "format/Wave.h"

using namespace common;

namespace toolkit::testing {

namespace {

constexpr std::size_t kVoiceWords = 18;

// The low word comes first. The caller must make sure that `at + 1` is still inside the vector.
void Put32(std::vector<std::uint16_t>& words, std::size_t at, std::uint32_t value) {
    words[at] = static_cast<std::uint16_t>(value);
    words[at + 1] = static_cast<std::uint16_t>(value >> 16);
}

// Words without a set value are numbered from 0x1000, so a word that gets lost or moved shows up
// in a comparison.
std::vector<std::uint16_t> VoiceWords(const Voice& voice) {
    // The optional tremolo word lies before the sample fields and pushes them one word back. Words
    // 0 to 4 keep their places.
    const std::size_t shift = voice.tremolo ? 1 : 0;
    std::vector<std::uint16_t> words(kVoiceWords + shift);
    for (std::size_t j = 0; j < words.size(); ++j)
        words[j] = static_cast<std::uint16_t>(0x1000 + j);
    words[0] = 0xB5EC;
    Put32(words, 1, 0x7F000814);
    Put32(words, 3, 0x00000132 | (voice.tremolo ? kTremoloWordBit : 0));
    // Algorithm 20 has its own three-word fields, so the voice's start and loopEnd are not used
    // for it.
    if (voice.algorithm == kAlgorithm20) {
        for (std::uint32_t field : kAlgo20Fields) {
            words[field + shift] = 0;
            words[field + shift + 1] = 0x0001;
            words[field + shift + 2] = 0x0005;
        }
    } else {
        // One sample is 0x4000 units. Sample 7 as loop end gives 0x1C000, stored with the low bit
        // set as the words 0xC001 and 0x0001. Offsets of 0x40000 or more would overflow the 32
        // bits.
        Put32(words, kStartField + shift, voice.start * 0x4000u);
        Put32(words, kLoopEndField + shift, voice.loopEnd * 0x4000u | 1);
    }
    return words;
}

} // namespace

// The counts are stored as what is missing from 4 keyboards, 2 LFOs and 4 envelopes. The default
// voice, with 0, 0 and 3 of them and algorithm 11, gives 4 | 2 << 3 | 1 << 5 | 11 << 8 = 0x0B34.
// More than 2 LFOs or 4 envelopes would wrap and spill into the other fields.
std::uint16_t LayoutWord(const Voice& voice) {
    const unsigned keyboards = static_cast<unsigned>(voice.keyboards.size());
    const unsigned envelopes = static_cast<unsigned>(voice.envelopes.size());
    const unsigned lfos = static_cast<unsigned>(voice.lfos.size());
    return static_cast<std::uint16_t>(((4 - keyboards) & 7) | (2 - lfos) << 3 | (4 - envelopes) << 5 |
                                      voice.algorithm << 8);
}

std::vector<std::uint16_t> BuildMins(const std::vector<Split>& splits) {
    // The split entries are reserved first and filled in at the end of each pass, because a
    // block's position is known only once the blocks before it are written.
    std::vector<std::uint16_t> words(kSplitEntryWords * splits.size());
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const Split& split = splits[i];
        std::uint16_t pointer = 0;
        if (!split.dropped) {
            const Voice& voice = split.voice;
            const std::vector<std::uint16_t> voiceWords = VoiceWords(voice);
            const std::size_t block = words.size();
            const std::size_t pointers = voice.keyboards.size() + voice.envelopes.size() + voice.lfos.size();
            // First word after the block's head, pointers and voice. For one default split that is
            // 3 + 2 + 3 + 18 = 26, so the envelopes lie at 26, 30 and 34 and the routing table at
            // 38.
            std::size_t next = block + 2 + pointers + voiceWords.size();
            std::vector<std::uint16_t> tables;
            std::vector<std::uint16_t> lfoPointers;
            std::vector<std::uint16_t> envelopePointers;
            std::vector<std::uint16_t> keyboardPointers;
            // The pointer is taken before the table is appended, so it names the table's first
            // word. Pointers count from the start of the instrument and have 16 bits, which limits
            // its length.
            const auto place = [&](const std::vector<std::uint16_t>& table, std::vector<std::uint16_t>& into) {
                into.push_back(static_cast<std::uint16_t>(next + tables.size()));
                tables.insert(tables.end(), table.begin(), table.end());
            };
            // Tables are laid down as LFOs, envelopes, keyboards and routing, while the pointers
            // below go in as routing, keyboards, envelopes and LFOs. Hence the separate pointer
            // lists.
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
            // A split points at the layout word, one past the routing pointer that opens the
            // block.
            pointer = static_cast<std::uint16_t>(block + 1);
        }
        words[kSplitEntryWords * i] = split.start;
        // The last entry gets the end bit even when its split is dropped.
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
    // `last` is inclusive: 8 samples give 7. A length of 0 would wrap to the largest 32-bit value.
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
    // With no splits given, each wave gets one default split.
    if (splits.empty())
        splits.resize(waves.size());
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const WaveFile& wave = *waves[i];
        instrument.waves.push_back(ReferenceTo(wave, static_cast<std::uint16_t>(i)));
        // The start and loop end of a given split are overwritten. Waves beyond the splits are
        // only referenced, and splits beyond the waves keep their own values.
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
        // Non-empty raw bytes replace the whole instrument file, so a test can supply contents the
        // builder would not produce.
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
    // A failed write may leave part of the bank in `file`; clearing it makes an empty result the
    // sign of failure.
    if (!WriteUserBank(sink, content, nullptr))
        file.clear();
    return file;
}

} // namespace toolkit::testing
