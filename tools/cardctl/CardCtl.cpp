// cardctl.exe: looks into a running virtual card and injects faults.
//   cardctl [/PIPE name] map | dump ADDRESS COUNT | poke ADDRESS WORD... | journal [FROM]
//           | journal-data 0|1 (keep the requests' data in the journal)
//           | fail CODE COUNT [ERROR [SKIP]] | reset | state | stop | banks
//           | config 0|1 (multimedia, Octavo) | busy PORTS (1 playback, 2 recording) | programs
//           | devices | midi [FROM] | midi-in [/REPEAT n] EVENT... | effects
//           | play FILE.mid | record FILE.wav SECONDS | mixer [master|line|midi LEVEL [RIGHT]]
//           | wave [record FILE.wav [N] | clear [N]] | joystick [X Y BUTTONS | none]
// The pipe defaults to QUADREL_CARD_PIPE, else "\\.\pipe\zezar_ud". Numbers are decimal
// or 0x-prefixed hexadecimal.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BankReport.h"
#include "CardClient.h"
#include "CardDeviceClient.h"
#include "CardReport.h"
#include "MidiReport.h"
#include "OutputReport.h"
#include "RegisterClient.h"
#include "card/EffectState.h"
#include "cardmodel/MemoryMap.h"
#include "events/MidiFile.h"
#include "synth/WaveOutput.h"

namespace {

// Goes to the error stream with exit code 2 whenever the form of a command is wrong. The commands
// and argument counts listed here have to match the tests in Run and in the functions it calls.
const char* const kUsage =
    "usage: cardctl [/PIPE name] map | dump ADDRESS COUNT | poke ADDRESS WORD... | journal [FROM]\n"
    "               | journal-data 0|1\n"
    "               | fail CODE COUNT [ERROR [SKIP]] | reset | state | stop | banks\n"
    "               | config 0|1 | busy PORTS | programs\n"
    "               | devices | midi [FROM] | midi-in [/REPEAT n] EVENT... | effects\n"
    "               | play FILE.mid | record FILE.wav SECONDS\n"
    "               | mixer [master|line|midi LEVEL [RIGHT]]\n"
    "               | wave [record FILE.wav [N] | clear [N]] | joystick [X Y BUTTONS | none]\n"
    "EVENT: a short message in hexadecimal, status first (903C7F: note on C3 velocity 127 channel 1)\n";

// Bounds the event list that MidiIn builds in memory before anything is sent.
constexpr uint32_t kMaxRepeat = 1000000;
// Bounds the capture held in memory. It also keeps seconds times the sample rate within 32 bits,
// for any rate up to 7158278.
constexpr uint32_t kMaxRecordSeconds = 600;
constexpr DWORD kStalledMs = 3000;  // a capture that gains nothing this long has no clock

// Parses the arguments from `first` on and appends them to `values`. No arguments at all is a
// success, so callers check the count themselves; after a failure `values` may hold the numbers
// before the bad one.
bool Numbers(const std::vector<std::string>& args, size_t first, std::vector<uint32_t>& values) {
    for (size_t i = first; i < args.size(); ++i) {
        uint32_t v = 0;
        if (!cardctl::ParseNumber(args[i], v))
            return false;
        values.push_back(v);
    }
    return true;
}

// No card answers on the pipe: says so (with the system's error code); the exit code.
int NoCard(const std::string& pipe) {
    // Must be called straight after the failed Open, while the client still exists, because any
    // later system call could replace the error code.
    std::fprintf(stderr, "cardctl: no card on %s (error %lu)\n", pipe.c_str(), GetLastError());
    return 1;
}

// Takes a nonzero status. Exit code 1 stands for a failure while carrying out a command, 2 for a
// wrong command line.
int Fail(uint32_t status) {
    std::fprintf(stderr, "cardctl: the card refused (error %u)\n", status);
    return 1;
}

// Plays events into the card's MIDI In port, in order, `repeat` times over.
int MidiIn(const std::string& pipe, std::vector<std::string> args) {
    uint32_t repeat = 1;
    // The option's case does not matter, but it must come before the events. Without a value after
    // it, it is left in place and goes to the event parser.
    if (args.size() >= 2 && lstrcmpiA(args[0].c_str(), "/REPEAT") == 0) {
        if (!cardctl::ParseNumber(args[1], repeat) || repeat == 0 || repeat > kMaxRepeat) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<midi::Event> once;
    // The events are parsed before the pipe is opened, so one bad event means that none is sent.
    for (const std::string& text : args) {
        midi::Event e;
        if (!cardctl::ParseMidiEvent(text, e)) {
            std::fprintf(stderr, "cardctl: %s is not a MIDI event\n", text.c_str());
            return 2;
        }
        once.push_back(e);
    }
    // Reached with no arguments, or with /REPEAT and its count but no event.
    if (once.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<midi::Event> events;
    // Repeats the whole sequence, not each event: A B with a count of 3 becomes A B A B A B, sent
    // in one call.
    for (uint32_t i = 0; i < repeat; ++i)
        events.insert(events.end(), once.begin(), once.end());
    card::CCardDeviceClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    const uint32_t status = client.InjectMidiIn(0, events);
    // These two statuses get their own wording, since the user can act on them; other errors are
    // shown by number.
    if (status == card::kErrorNotReady) {
        std::fputs("cardctl: no program has started the card's Midi In\n", stderr);
        return 1;
    }
    if (status == card::kErrorNotEnoughMemory) {
        std::fputs("cardctl: the card's Midi In queue is full\n", stderr);
        return 1;
    }
    return status ? Fail(status) : 0;
}

// Shows the card's mixer, or sets one control: one level for both channels, or left and right.
int Mixer(const std::string& pipe, const std::vector<std::string>& args) {
    // Control 0 does double duty: with no arguments it means that the mixer is to be shown, and
    // with a name it means that the name is unknown, which is a usage error.
    std::vector<uint32_t> levels;
    const uint32_t control = args.empty() ? 0 : card::MixerControlByName(args[0]);
    // Numbers accepts an empty list, hence the separate test: a control named without a level is
    // refused here, and levels[0] below is there to read.
    if (!args.empty() && (!control || !Numbers(args, 1, levels) || levels.empty() || levels.size() > 2)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    card::CCardDeviceClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    if (control) {
        const uint32_t status = client.MixerSet(control, static_cast<uint32_t>(levels.size()), levels[0],
                                                levels.size() == 2 ? levels[1] : levels[0]);
        return status ? Fail(status) : 0;
    }
    std::vector<card::MixerControl> controls;
    if (const uint32_t status = client.MixerState(controls))
        return Fail(status);
    std::fputs(cardctl::FormatMixer(controls).c_str(), stdout);
    return 0;
}

// Has the card play a MIDI file on its own clock; returns once the card has it all.
int Play(const std::string& pipe, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file that could not be opened, which sets the fail bit but not the end-of-file
    // bit. The iterators read the stream's buffer directly and leave its flags alone, so a good
    // read passes.
    if (!in && !in.eof()) {
        std::fprintf(stderr, "cardctl: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<midi::Event> events;
    std::string error;
    // The file is fully parsed before the card is contacted, so a malformed file never reaches it.
    if (!midi::ReadMidiFile(bytes.data(), bytes.size(), events, error)) {
        std::fprintf(stderr, "cardctl: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    card::CCardClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    if (const uint32_t status = client.Play(events, true))
        return Fail(status);
    // Stamps are in milliseconds and the last one gives the length: 2500 prints as 2.50 s. An
    // empty list has no last event to ask.
    std::printf("playing %zu events, %.2f s\n", events.size(), events.empty() ? 0.0 : events.back().stamp / 1000.0);
    return 0;
}

// Writes 16-bit samples of `channels` channels as a WAVE file, under a temporary name
// until it is complete.
int WriteWave(const std::string& path, const std::vector<int16_t>& samples, uint16_t channels) {
    // The temporary file lies beside the target, so the final move is a rename in the same
    // directory and an existing recording survives a failed write.
    const std::string temporary = path + ".part";
    // The header wants frames, not samples: 8 samples in 4 channels are 2 frames. `channels` must
    // not be 0.
    std::vector<uint8_t> file = card::synth::WaveHeader(static_cast<uint32_t>(samples.size() / channels), channels);
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFF.
    for (int16_t s : samples)
        common::PutU16(file, static_cast<uint16_t>(s));
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing comes before the test because the last buffered bytes are written here and may fail,
    // and because Windows may refuse to move a file that is still open.
    out.close();
    if (!out || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // Runs after a failed write as well as after a failed move, so no partial file is left
        // behind.
        DeleteFileA(temporary.c_str());
        std::fprintf(stderr, "cardctl: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Keeps the next SECONDS of the card's output and writes them as a WAVE file.
int Record(const std::string& pipe, const std::string& path, const std::string& secondsText) {
    // The length is checked before the pipe is opened; 0 and anything above 600 seconds are usage
    // errors.
    uint32_t seconds = 0;
    if (!cardctl::ParseNumber(secondsText, seconds) || seconds == 0 || seconds > kMaxRecordSeconds) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    card::CCardClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    const uint32_t frames = seconds * card::synth::kSampleRate;
    if (const uint32_t status = client.StartCapture(frames))
        return Fail(status);
    std::vector<int16_t> all, part;
    // Two interleaved 16-bit samples per frame; the size_t cast makes the product as wide as the
    // vector's size type.
    all.reserve(2 * size_t(frames));
    DWORD lastGain = GetTickCount();
    // Goes on until nothing remains to be captured and the full number of samples has arrived.
    // Starting `remaining` at the whole length makes the first pass certain.
    for (uint32_t remaining = frames; remaining || all.size() < 2 * size_t(frames);) {
        if (const uint32_t status = client.ReadCapture(part, remaining))
            return Fail(status);
        // Samples restart the stall timer and the next read follows at once; an empty read waits
        // 50 ms first. The unsigned difference stays right when the tick counter wraps: 0x10 -
        // 0xFFFFFFF0 is 0x20, or 32 ms.
        if (!part.empty())
            lastGain = GetTickCount();
        else if (GetTickCount() - lastGain > kStalledMs) {
            // Gives up without writing a file, even if part of the recording had arrived.
            std::fputs("cardctl: the card's output does not run\n", stderr);
            return 1;
        } else
            Sleep(50);
        all.insert(all.end(), part.begin(), part.end());
    }
    return WriteWave(path, all, 2);
}

// Writes what a wave output of the card played, its four speakers as the file's four
// channels (front left, front right, rear left, rear right).
int WaveRecord(const std::string& pipe, const std::string& path, uint32_t output) {
    card::CCardDeviceClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    std::vector<int16_t> speakers;
    // Outputs are numbered from 1 on the command line and from 0 in the client. `output` must be
    // at least 1, or the subtraction would wrap.
    if (const uint32_t status = client.WaveRecording(output - 1, speakers))
        return Fail(status);
    return WriteWave(path, speakers, static_cast<uint16_t>(card::kSpeakers));
}

// cardctl wave [record FILE.wav [N] | clear [N]]: what the wave outputs kept, written out or forgotten.
int Wave(const std::string& pipe, const std::vector<std::string>& args) {
    uint32_t output = 0;
    // The size limits leave room for one optional number and reject anything after it.
    const bool record = args.size() >= 2 && args.size() <= 3 && args[0] == "record";
    const bool clear = !args.empty() && args.size() <= 2 && args[0] == "clear";
    // Position of the optional output number: after the file name in "record out.wav 2", directly
    // after the word in "clear 2".
    const size_t number = record ? 2 : 1;
    const bool numbered = args.size() > number;
    // A bare "wave" passes this test, with neither flag set, and reaches the listing at the end.
    if ((!args.empty() && !record && !clear) ||
        (numbered && (!cardctl::ParseNumber(args[number], output) || output < 1 || output > card::kWaveOutputs))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // WaveRecord opens a client of its own, so this comes before the Open below.
    if (record)
        return WaveRecord(pipe, args[1], numbered ? output : 1);
    card::CCardDeviceClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    if (clear) {
        // Without a number the clear covers the outputs together, through kAllWaveOutputs; "clear
        // 2" passes index 1.
        const uint32_t status = client.WaveClear(numbered ? output - 1 : card::kAllWaveOutputs);
        return status ? Fail(status) : 0;
    }
    // The recordings are collected before anything is printed, so a refusal on one output shows no
    // partial list.
    std::vector<std::vector<int16_t>> kept(card::kWaveOutputs);
    for (uint32_t i = 0; i < card::kWaveOutputs; ++i)
        if (const uint32_t status = client.WaveRecording(i, kept[i]))
            return Fail(status);
    std::fputs(cardctl::FormatWaveOutputs(kept).c_str(), stdout);
    return 0;
}

// cardctl joystick [X Y BUTTONS | none]: the game port's joystick shown, plugged in and
// moved, or unplugged.
int Joystick(const std::string& pipe, const std::vector<std::string>& args) {
    std::vector<uint32_t> values;
    // "none" is recognised first, because it would fail as a number.
    const bool none = args.size() == 1 && args[0] == "none";
    if (!args.empty() && !none && (args.size() != 3 || !Numbers(args, 0, values))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    card::CCardDeviceClient client;
    if (!client.Open(pipe))
        return NoCard(pipe);
    // `values` is either empty or holds exactly three numbers by now, so having any means that a
    // position was given.
    if (none || !values.empty()) {
        // For "none" the default-constructed state is sent as it is; otherwise the three numbers
        // follow the leading true in the order X, Y, BUTTONS.
        card::GamePortState state;
        if (!none)
            state = {true, values[0], values[1], values[2]};
        const uint32_t status = client.SetGamePort(state);
        return status ? Fail(status) : 0;
    }
    card::GamePortState state;
    if (const uint32_t status = client.GamePort(state))
        return Fail(status);
    std::fputs(cardctl::FormatGamePort(state).c_str(), stdout);
    return 0;
}

// Takes the arguments without the program name and returns the exit code. Commands with names or
// file paths among their arguments go to functions of their own first; the rest take only numbers,
// are checked together, open one client and share the error and output code at the end.
int Run(std::vector<std::string> args) {
    std::string pipe = pendrel::CardPipeName();
    // Recognised only as the first argument. Alone, with no name after it, it ends as an unknown
    // command with the usage text.
    if (args.size() >= 2 && lstrcmpiA(args[0].c_str(), "/PIPE") == 0) {
        pipe = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // Must come before Numbers below, which would reject event bytes, control names and paths.
    if (!args.empty() && args[0] == "midi-in")
        return MidiIn(pipe, std::vector<std::string>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "mixer")
        return Mixer(pipe, std::vector<std::string>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "wave")
        return Wave(pipe, std::vector<std::string>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "joystick")
        return Joystick(pipe, std::vector<std::string>(args.begin() + 1, args.end()));
    // With a wrong number of arguments, "play" and "record" fall through; the table below does not
    // know them, so they end in the usage text.
    if (args.size() == 2 && args[0] == "play")
        return Play(pipe, args[1]);
    if (args.size() == 3 && args[0] == "record")
        return Record(pipe, args[1], args[2]);
    std::vector<uint32_t> n;
    if (args.empty() || !Numbers(args, 1, n)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& command = args[0];
    const size_t count = n.size();
    // Checks the argument count for each command, which is what makes the indexing of `n` below
    // valid. The last branch of the chain sends Stop for whatever has no branch of its own, so a
    // command added here needs a branch there too.
    const bool known = (command == "map" && count == 0) || (command == "dump" && count == 2) ||
                       (command == "poke" && count >= 2) || (command == "journal" && count <= 1) ||
                       (command == "fail" && count >= 2 && count <= 4) ||
                       ((command == "reset" || command == "state" || command == "stop" || command == "banks" ||
                         command == "effects") &&
                        count == 0) ||
                       ((command == "config" || command == "busy") && count == 1) ||
                       (command == "journal-data" && count == 1 && n[0] <= 1) ||
                       ((command == "programs" || command == "devices") && count == 0) ||
                       (command == "midi" && count <= 1);
    if (!known) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    card::CCardClient client;
    card::CRegisterClient programs;
    card::CCardDeviceClient devices;
    const bool aboutPrograms = command == "config" || command == "busy" || command == "programs";
    const bool aboutDevices = command == "devices" || command == "midi";
    // Exactly one of the three clients is opened, and the branches must use that same one.
    if (!(aboutPrograms ? programs.Open(pipe) : aboutDevices ? devices.Open(pipe) : client.Open(pipe)))
        return NoCard(pipe);
    // Commands that only change something leave the report empty and print nothing on success.
    uint32_t status = 0;
    std::string report;
    if (command == "devices") {
        std::vector<card::CardDeviceState> list;
        status = devices.List(list);
        report = status ? "" : cardctl::FormatDevices(list);
    } else if (command == "midi") {
        std::vector<card::MidiJournalEntry> entries;
        uint32_t next = 0;
        // Without FROM the journal is asked for from sequence 0.
        status = devices.MidiJournal(count ? n[0] : 0, entries, next);
        report = status ? "" : cardctl::FormatMidiJournal(entries) + "next sequence " + std::to_string(next) + "\n";
    } else if (command == "config") {
        // A value above 1 is turned into an error status here without being sent, so it exits with
        // 1 rather than with the usage text.
        status = n[0] > 1 ? cardmodel::kErrorInvalidParameter
                          : programs.SetConfiguration(static_cast<card::Configuration>(n[0]));
    } else if (command == "busy") {
        // The value is a set of bits, so 3 means playback and recording together and 0 means
        // neither.
        status = n[0] > 3 ? cardmodel::kErrorInvalidParameter : programs.SetBusyPorts(static_cast<uint8_t>(n[0]));
    } else if (command == "programs") {
        card::RegisterSnapshot snapshot;
        status = programs.State(snapshot);
        report = status ? "" : card::FormatRegisterSnapshot(snapshot);
    } else if (command == "map" || command == "dump") {
        card::CardSnapshot snapshot;
        std::vector<uint16_t> words;
        if (command == "map") {
            // The map's address is known only from the card's state, so State has to succeed
            // before Peek; the length covers the map and the bank table behind it.
            status = client.State(snapshot);
            if (!status)
                status = client.Peek(snapshot.mapAddress, cardmodel::kMapWords + cardmodel::kBankTableWords, words);
            report = status ? "" : cardctl::FormatMap(words);
        } else {
            status = client.Peek(n[0], n[1], words);
            report = status ? "" : cardctl::FormatDump(n[0], words);
        }
    } else if (command == "poke") {
        std::vector<uint16_t> words;
        // n[0] is the address, so the words start at index 1. Each keeps its low 16 bits, the size
        // of a card word.
        for (size_t i = 1; i < count; ++i)
            words.push_back(static_cast<uint16_t>(n[i]));
        status = client.Poke(n[0], words);
    } else if (command == "journal") {
        std::vector<card::JournalEntry> entries;
        uint32_t next = 0;
        status = client.Journal(count ? n[0] : 0, entries, next);
        report = status ? "" : cardctl::FormatJournal(entries) + "next sequence " + std::to_string(next) + "\n";
    } else if (command == "journal-data") {
        status = client.KeepJournalData(n[0] == 1);
    } else if (command == "fail") {
        // ERROR and SKIP are optional and are sent as 0 when left out.
        status = client.FailNext(n[0], n[1], count > 2 ? n[2] : 0, count > 3 ? n[3] : 0);
    } else if (command == "reset") {
        status = client.Reset();
    } else if (command == "banks") {
        card::CardSnapshot snapshot;
        status = client.State(snapshot);
        // Captures `status` by reference, so the card's own error code outlives FormatBanks, which
        // returns just true or false.
        const auto peek = [&](uint32_t address, uint32_t words, std::vector<uint16_t>& out) {
            return (status = client.Peek(address, words, out)) == 0;
        };
        // The second test of `status` comes after FormatBanks has run and may find it changed by
        // `peek`. False with a status of 0 means that the reads succeeded but gave too few words,
        // and that becomes kErrorInvalidData.
        if (!status && !cardctl::FormatBanks(snapshot.mapAddress, peek, report) && !status)
            status = cardmodel::kErrorInvalidData;
    } else if (command == "effects") {
        card::CardSnapshot snapshot;
        status = client.State(snapshot);
        report = status ? "" : card::FormatEffects(card::DecodeEffects(snapshot.controls));
    } else if (command == "state") {
        card::CardSnapshot snapshot;
        status = client.State(snapshot);
        report = status ? "" : cardctl::FormatState(snapshot);
    } else {
        // Only "stop" gets this far, because the table above has turned away unknown names.
        status = client.Stop();
    }
    // A failure drops the report, including the part of a bank report that was already built.
    if (status)
        return Fail(status);
    std::fputs(report.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The argument list is built inside the try as well, so running out of memory there also ends
    // with a message and exit code 1.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        std::fputs("cardctl: out of memory\n", stderr);
        return 1;
    }
}
