// cardctl.exe against a card served by this test process.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "BankFixture.h"
#include "CardDeviceClient.h"
#include "CardServer.h"
#include "SineBank.h"
#include "synth/CardSpeaker.h"
#include "cardmodel/DeviceRequests.h"

namespace {

class CardCtl : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time on separate pipes.
        pipe_ = "\\\\.\\pipe\\quadrel-cardctl-tests-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(server_.Start(pipe_)) << GetLastError();
    }

    // Runs cardctl with the arguments; returns its exit code and what it printed.
    DWORD Run(const std::string& arguments, std::string& output, bool withPipe = true) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        // The codes 99, 98 and 97 stand for failures of this helper (no pipe, no process, no exit
        // code), apart from the 0 to 2 the tests expect.
        if (!CreatePipe(&read, &write, &inherit, 0))
            return 99;
        // Both ends were created inheritable; the child needs the write end alone, so the read end
        // is taken back.
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = write;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        // CreateProcessA takes a non-const command line, hence a std::string passed by data().
        // With no application name given, Windows looks for cardctl.exe first in the directory of
        // the test executable.
        std::string command = "cardctl.exe " + (withPipe ? "/PIPE " + pipe_ + " " : std::string()) + arguments;
        PROCESS_INFORMATION process{};
        const BOOL started =
            CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        // The parent's copy must go before reading starts: while a write handle is open here,
        // ReadFile would not see the end of the pipe and the loop would hang.
        CloseHandle(write);
        output.clear();
        char buffer[4096];
        DWORD got = 0;
        // Drains the pipe before waiting for the process, because a child with more output than
        // the pipe holds would block on writing and not exit.
        while (started && ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got)
            output.append(buffer, got);
        CloseHandle(read);
        if (!started)
            return 98;
        // Output has ended by now, so this waits just for the exit itself. After 30 seconds
        // without one, GetExitCodeProcess reports STILL_ACTIVE (259), which fails the test's
        // comparison.
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 97;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }

    std::string pipe_;
    // Declared before server_, which is constructed with it: members are destroyed in reverse
    // order, so the server goes first.
    card::VirtualCard card_{4};
    card::CCardServer server_{card_};
};

} // namespace

TEST_F(CardCtl, ShowsTheMapAndMemory) {
    std::string out;
    ASSERT_EQ(Run("map", out), 0u) << out;
    EXPECT_NE(out.find("memory size 262144 words (4 pages)"), std::string::npos) << out;
    EXPECT_NE(out.find("Control Table"), std::string::npos) << out;

    // Writes two consecutive words, one typed in decimal and one in hexadecimal.
    ASSERT_EQ(Run("poke 0x5000 1 0xBEEF", out), 0u) << out;
    ASSERT_EQ(Run("dump 0x5000 2", out), 0u) << out;
    EXPECT_EQ(out, "0x005000: 0001 BEEF\r\n");  // a text-mode console stream
    // Four pages end at 0x40000, so 0x3FFFF is the last word and a count of 2 runs one past it.
    EXPECT_EQ(Run("dump 0x3FFFF 2", out), 1u);  // beyond the card: refused
}

TEST_F(CardCtl, InjectsFaultsAndReadsTheJournal) {
    std::string out;
    const std::string code = std::to_string(cardmodel::kRequestPitch);
    // Arranges for the pitch request to be answered with status 21.
    ASSERT_EQ(Run("fail " + code + " 1 21", out), 0u) << out;
    std::vector<uint8_t> body;
    // The body puts the input's length ahead of the input: 4 bytes, the 16-bit values 1 and 2
    // stored low byte first, which the journal later shows as 01 00 02 00.
    common::PutU32(body, 4);
    const cardmodel::RequestBuffer input = cardmodel::BuildPitch(1, 2);
    body.insert(body.end(), input.begin(), input.end());
    const cardmodel::Frame frame = cardmodel::MakeFrame(cardmodel::kRequestPitch, body);
    const cardmodel::Frame reply = card_.Serve(frame.data(), frame.size());
    // The reply carries the status at byte 4.
    EXPECT_EQ(common::LoadU32(reply.data() + 4), 21u);

    ASSERT_EQ(Run("journal", out), 0u) << out;
    EXPECT_NE(out.find("0x9C40A484 pitch                status 21    in [01 00 02 00]"), std::string::npos) << out;
    // The failed request was journalled as sequence 0. That the next is 1 also shows that the
    // "fail" command did not add an entry of its own.
    EXPECT_NE(out.find("next sequence 1"), std::string::npos) << out;
}

TEST_F(CardCtl, ShowsTheDecodedEffectState) {
    // A reverb send of 100 on the MIDI source, as the effects console sends it.
    std::vector<uint8_t> body;
    common::PutU32(body, 12);
    const cardmodel::RequestBuffer input = cardmodel::BuildCommand(37, 0, 1);
    body.insert(body.end(), input.begin(), input.end());
    // One byte of extra data follows the input, its length first. The value 227 is reported as a
    // reverb of 100, which is 127 less.
    common::PutU32(body, 1);
    body.push_back(227);
    const cardmodel::Frame frame = cardmodel::MakeFrame(cardmodel::kRequestCommand, body);
    const cardmodel::Frame reply = card_.Serve(frame.data(), frame.size());
    ASSERT_EQ(common::LoadU32(reply.data() + 4), 0u);
    std::string out;
    ASSERT_EQ(Run("effects", out), 0u) << out;
    // Settings that no request has set show as "-", so they cannot be mistaken for a level of 0.
    EXPECT_NE(out.find("midi       reverb 100, chorus -"), std::string::npos) << out;
    EXPECT_NE(out.find("reverb bus type -, level -"), std::string::npos) << out;
    EXPECT_EQ(Run("effects 1", out), 2u);
}

TEST_F(CardCtl, ShowsAndSetsTheMixer) {
    std::string out;
    // A single level sets both sides, two levels set left and right. Controls() counts from 0
    // while the report's identifiers start at 1, so controls[0] is "control 1".
    ASSERT_EQ(Run("mixer master 40000", out), 0u) << out;
    ASSERT_EQ(Run("mixer line 100 200", out), 0u) << out;
    const auto controls = card_.Mixer().Controls();
    EXPECT_EQ(controls[0].left, 40000u);
    EXPECT_EQ(controls[0].right, 40000u);
    EXPECT_EQ(controls[1].right, 200u);
    ASSERT_EQ(Run("mixer", out), 0u) << out;
    EXPECT_NE(out.find("control 1  Master Volume   left 40000  right 40000  (set 1 times)"), std::string::npos) << out;
    EXPECT_NE(out.find("control 2  Line In Volume  left   100  right   200"), std::string::npos) << out;
    EXPECT_EQ(Run("mixer master 70000", out), 1u);  // above 65535: refused by the card
    // These fail on the command line itself, unlike 70000 above, which is a proper number and gets
    // as far as the card.
    for (const char* bad : {"mixer wave 1", "mixer master", "mixer master 1 2 3", "mixer midi x"})
        EXPECT_EQ(Run(bad, out), 2u) << bad;
}

TEST_F(CardCtl, WritesWhatAWaveOutputPlayed) {
    // Plays the part of another program on the same pipe, because the samples must come from a
    // client that has opened the output.
    card::CCardDeviceClient player;
    ASSERT_TRUE(player.Open(pipe_));
    ASSERT_EQ(player.OpenPort(devices::DeviceKind::WaveOut, 1), 0u);
    // Output 2 (wave channel 1) with its front left speaker alone open.
    std::vector<uint8_t> volume = common::U32Fields({12});
    // Left fully open and right closed, so a sample that lands on the wrong speaker shows up in
    // the checks below.
    const cardmodel::RequestBuffer main = cardmodel::BuildChannelVolume(1, 65535, 0);
    volume.insert(volume.end(), main.begin(), main.end());
    const cardmodel::Frame frame = cardmodel::MakeFrame(cardmodel::kRequestMainVolume, volume);
    card_.Serve(frame.data(), frame.size());
    ASSERT_EQ(player.WavePlay(1, 1, {1000, -1000, 500}), 0u);
    const std::string file = "quadrel-cardctl-wave-" + std::to_string(GetCurrentProcessId()) + ".wav";
    std::string out;
    ASSERT_EQ(Run("wave record " + file + " 2", out), 0u) << out;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Windows will not delete the file while this stream holds it open.
    in.close();
    DeleteFileA(file.c_str());
    // A 44-byte header, then 3 frames of 4 speakers at 2 bytes each: 44 + 24 = 68.
    ASSERT_EQ(bytes.size(), 44u + 3 * 8);
    EXPECT_EQ(common::LoadU16(bytes.data() + 22), 4u);  // four channels
    // Frame 0 starts at 44 with front left, front right follows at 46, and frame 1 starts 8 bytes
    // on, at 52.
    EXPECT_EQ(static_cast<int16_t>(common::LoadU16(bytes.data() + 44)), 1000);
    EXPECT_EQ(static_cast<int16_t>(common::LoadU16(bytes.data() + 46)), 0);  // front right closed
    EXPECT_EQ(static_cast<int16_t>(common::LoadU16(bytes.data() + 52)), -1000);
    ASSERT_EQ(Run("wave", out), 0u) << out;
    // Three frames at 44100 a second round to 0.00 s. The peak is 1000 for both 1000 and -1000,
    // since it is a magnitude.
    EXPECT_NE(out.find("Wave nb 2    0.00 s  peaks front left  1000  front right     0"), std::string::npos) << out;
    ASSERT_EQ(Run("wave clear 2", out), 0u) << out;
    // Starts at 5 so that the 0 below must have been written by Recording. Output 2 on the command
    // line is index 1 here.
    size_t total = 5;
    card_.WaveOutputs().Recording(1, 0, 1, total);
    EXPECT_EQ(total, 0u);
    for (const char* bad : {"wave record", "wave record x.wav 9", "wave clear 0", "wave play"})
        EXPECT_EQ(Run(bad, out), 2u) << bad;
}

TEST_F(CardCtl, MovesTheJoystickOnTheGamePort) {
    std::string out;
    ASSERT_EQ(Run("joystick", out), 0u) << out;
    // An exact match, line ending included: the child's text-mode output turns "\n" into "\r\n".
    EXPECT_EQ(out, "game port: no joystick\r\n");
    ASSERT_EQ(Run("joystick 100 65535 5", out), 0u) << out;
    const card::GamePortState state = card_.GamePort().State();
    EXPECT_TRUE(state.present);
    EXPECT_EQ(state.y, 65535u);
    EXPECT_EQ(state.buttons, 5u);
    ASSERT_EQ(Run("joystick", out), 0u) << out;
    EXPECT_EQ(out, "game port: joystick at x 100 y 65535, buttons 0x5\r\n");
    // Buttons are a bit mask: 5 is the first and third, and 16 sets bit 4, the fifth.
    EXPECT_EQ(Run("joystick 1 2 16", out), 1u);  // a fifth button: refused by the card
    ASSERT_EQ(Run("joystick none", out), 0u) << out;
    EXPECT_FALSE(card_.GamePort().State().present);
    // A position without buttons is an incomplete command line, hence 2 and not 1.
    EXPECT_EQ(Run("joystick 1 2", out), 2u);
}

TEST_F(CardCtl, ResetsAndStopsTheCard) {
    const uint16_t word = 0x1234;
    ASSERT_TRUE(card_.WriteWords(0x6000, 1, &word));
    std::string out;
    ASSERT_EQ(Run("reset", out), 0u) << out;
    // Starts nonzero so that the 0 expected after the reset has to come from the card's memory.
    uint16_t back = 1;
    ASSERT_TRUE(card_.ReadWords(0x6000, 1, &back));
    EXPECT_EQ(back, 0);
    ASSERT_EQ(Run("state", out), 0u) << out;
    EXPECT_NE(out.find("pages 4, map at 0x001000"), std::string::npos) << out;
    ASSERT_EQ(Run("stop", out), 0u) << out;
    // Stopping is a request: the server signals this event and leaves the shutdown to the process
    // that owns it. The wait is bounded so a lost signal fails the test instead of hanging it.
    EXPECT_EQ(WaitForSingleObject(server_.StopRequested(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(CardCtl, SetsTheProgramRegistersConfigurationAndBusyPorts) {
    std::string out;
    // Checks the defaults first, so the later values are known to come from the two commands.
    ASSERT_EQ(Run("programs", out), 0u) << out;
    EXPECT_NE(out.find("configuration: multimedia"), std::string::npos) << out;
    EXPECT_NE(out.find("busy ports: none"), std::string::npos) << out;
    ASSERT_EQ(Run("config 1", out), 0u) << out;
    ASSERT_EQ(Run("busy 2", out), 0u) << out;
    ASSERT_EQ(Run("programs", out), 0u) << out;
    EXPECT_NE(out.find("configuration: Octavo"), std::string::npos) << out;
    EXPECT_NE(out.find("busy ports: recording"), std::string::npos) << out;
    // Both 2 and 4 are well-formed numbers whose values are refused, giving 1; leaving the number
    // out is a usage error, giving 2.
    EXPECT_EQ(Run("config 2", out), 1u) << out;
    EXPECT_EQ(Run("busy 4", out), 1u) << out;
    EXPECT_EQ(Run("busy", out), 2u) << out;
}

TEST_F(CardCtl, ShowsTheBankSlotsAndTheirPrograms) {
    // Kept as a named local so that the file exists for as long as the card loads from it.
    const fixture::TempBankFile bank("quadrel-cardctl-" + std::to_string(GetCurrentProcessId()) + ".94b",
                                     fixture::SmallBank("STRINGS", 7, {{48, 0}}));
    std::string error;
    ASSERT_EQ(card_.LoadBank(bank.WidePath(), &error), 0) << error;

    std::string out;
    ASSERT_EQ(Run("banks", out), 0u) << out;
    EXPECT_NE(out.find("slot 0  STRINGS   priority 7"), std::string::npos) << out;
    EXPECT_NE(out.find("  block 0x0010 at 0x003040, 0x000010 words"), std::string::npos) << out;
    // The bank's one entry {48, 0} is program 48, variation 0, and its value 0x3040 is the address
    // of the block listed above.
    EXPECT_NE(out.find("program   48 variation   0  main   slot 0  bank 0x00  value 0x3040"), std::string::npos) << out;
    EXPECT_EQ(Run("banks 1", out), 2u);
}

TEST_F(CardCtl, ShowsTheCardsDevicesAndDecodesItsMidiJournal) {
    std::string out;
    ASSERT_EQ(Run("devices", out), 0u) << out;
    EXPECT_NE(out.find("Midi Out 0  \"Ardel 9407, Midi Out\"  free"), std::string::npos) << out;

    // Holding the port from a second client is what changes the device's line from free to open.
    card::CCardDeviceClient program;
    ASSERT_TRUE(program.Open(pipe_));
    ASSERT_EQ(program.OpenPort(devices::DeviceKind::MidiOut, 0), 0u);
    // The low four bits of the status are the channel counted from 0, so 0xB9 and 0x99 are both
    // channel 10. Controller 0 with value 1 reads as bank select 1, and note 60 is named C3.
    ASSERT_EQ(program.PostMidiOut(0, {{midi::kAtOnce, 0xB9, 0, 1}}), 0u);
    ASSERT_EQ(program.PostMidiOut(0, {{midi::kAtOnce, 0x99, 60, 127}}), 0u);
    ASSERT_EQ(program.Settle(), 0u);
    ASSERT_EQ(program.ResetMidiOut(0), 0u);
    ASSERT_EQ(Run("devices", out), 0u) << out;
    EXPECT_NE(out.find("Midi Out 0  \"Ardel 9407, Midi Out\"  open"), std::string::npos) << out;
    EXPECT_NE(out.find("Midi In  0  \"Ardel 9407, Midi In\"  free"), std::string::npos) << out;

    ASSERT_EQ(Run("midi", out), 0u) << out;
    EXPECT_NE(out.find("now         bank select 1 channel 10\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("now         note on C3 velocity 127 channel 10\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reset: every note ends"), std::string::npos) << out;
    // The two messages and the reset took sequences 0 to 2.
    EXPECT_NE(out.find("next sequence 3"), std::string::npos) << out;
    // The argument is the sequence to start from, so the messages at 0 and 1 drop out and the
    // reset at 2 stays.
    ASSERT_EQ(Run("midi 2", out), 0u) << out;
    EXPECT_EQ(out.find("note on"), std::string::npos) << out;
    EXPECT_NE(out.find("reset"), std::string::npos) << out;
}

TEST_F(CardCtl, PlaysEventsIntoAStartedMidiIn) {
    std::string out;
    // Events need a program listening: with no Midi In started the command is valid but fails,
    // giving 1.
    EXPECT_EQ(Run("midi-in 903C7F", out), 1u) << out;
    EXPECT_NE(out.find("no program has started the card's Midi In"), std::string::npos) << out;

    card::CCardDeviceClient program;
    ASSERT_TRUE(program.Open(pipe_));
    ASSERT_EQ(program.OpenPort(devices::DeviceKind::MidiIn, 0), 0u);
    ASSERT_EQ(program.StartMidiIn(0), 0u);
    // Three events repeated three times arrive as nine, with the whole list repeated in turn, so
    // index modulo 3 selects the expected status.
    ASSERT_EQ(Run("midi-in /REPEAT 3 903C7F 803C00 C005", out), 0u) << out;
    std::vector<midi::Event> events;
    ASSERT_EQ(program.ReadMidiIn(0, events), 0u);
    ASSERT_EQ(events.size(), 9u);
    const uint8_t statuses[] = {0x90, 0x80, 0xC0};
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].status, statuses[i % 3]) << i;
    EXPECT_EQ(events[2].data1, 5);

    // "903C" lacks its second data byte, F0 is not a short message, and a repeat count must be a
    // number of at least 1.
    for (const char* bad : {"midi-in", "midi-in 903C", "midi-in /REPEAT 0 F8", "midi-in /REPEAT x F8", "midi-in F0"})
        EXPECT_EQ(Run(bad, out), 2u) << bad;
    // The earlier read took the nine events, so an empty result shows that none of the refused
    // command lines sent anything.
    ASSERT_EQ(program.ReadMidiIn(0, events), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(CardCtl, RecordsWhatThePlayedFileSounds) {
    toolkit::testing::TempDir dir;
    toolkit::testing::WriteFile(dir.File("sines.dls"), card::testing::BuildDls(card::testing::SineCollection()));
    card::testing::LoadDls(card_, dir, dir.File("sines.dls"));
    card::CCardSpeaker speaker(card_);
    ASSERT_TRUE(speaker.Start());
    // 480 ticks a quarter at 120 a minute: program 4, note 69 from 1.5 s to 2.5 s.
    const std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                       'M', 'T', 'r', 'k', 0, 0, 0, 17,
                                       0x00, 0xC0, 4, 0x8B, 0x20, 0x90, 69, 127, 0x87, 0x40, 0x80, 69, 64,
                                       0x00, 0xFF, 0x2F, 0x00};
    toolkit::testing::WriteFile(dir.File("song.mid"), song);

    std::string out;
    ASSERT_EQ(Run("play " + dir.File("song.mid"), out), 0u) << out;
    // Program change, note on and note off; the end-of-track event is not counted.
    EXPECT_NE(out.find("playing 3 events, 2.50 s"), std::string::npos) << out;
    ASSERT_EQ(Run("record " + dir.File("take.wav") + " 4", out), 0u) << out;

    const std::vector<uint8_t> wave = toolkit::testing::ReadFileBytes(dir.File("take.wav"));
    const uint32_t frames = 4 * card::synth::kSampleRate;
    ASSERT_EQ(wave.size(), 44 + 4 * size_t(frames));
    // WAV fields are stored low byte first. Two 16-bit fields are checked at once below, the first
    // of them in the low half.
    const auto u32 = [&](size_t at) {
        return uint32_t(wave[at] | wave[at + 1] << 8 | wave[at + 2] << 16 | uint32_t(wave[at + 3]) << 24);
    };
    EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
    EXPECT_EQ(u32(4), 36 + 4 * frames);
    EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(20), 0x00020001u);  // PCM, two channels
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(32), 0x00100004u);  // four bytes a frame, 16 bits
    EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
    EXPECT_EQ(u32(40), 4 * frames);
    // Takes the first two bytes of each four-byte frame. The cast to int16_t restores the sign, so
    // FF FF becomes -1 and not 65535.
    std::vector<double> left(frames);
    for (size_t i = 0; i < frames; ++i)
        left[i] = static_cast<int16_t>(wave[44 + 4 * i] | wave[45 + 4 * i] << 8);
    // The note sounds for a second somewhere in the take, at its pitch, and ends.
    double loudest = 0, at = 0;
    // Slides a 0.3 s window in steps of 0.1 s, since the note's place in the take depends on when
    // recording began.
    for (double t = 0; t + 0.3 <= 4.0; t += 0.1)
        if (card::testing::Rms(left, t, t + 0.3) > loudest) {
            loudest = card::testing::Rms(left, t, t + 0.3);
            at = t;
        }
    ASSERT_GT(loudest, 1000.0);
    // Note 69 is A at 440 Hz; the tolerance is 3 cents, three hundredths of a semitone.
    EXPECT_LT(std::abs(card::testing::Cents(card::testing::PeakHz(left, at), 440.0)), 3.0);
    EXPECT_LT(card::testing::Rms(left, 3.7, 4.0), 1.0);
    // No partial file may be left beside the finished recording.
    EXPECT_FALSE(std::ifstream(dir.File("take.wav.part")).good());

    EXPECT_EQ(Run("record " + dir.File("x.wav") + " 0", out), 2u);
    EXPECT_EQ(Run("play " + dir.File("missing.mid"), out), 1u);
    // The file exists but is a sound collection, so it is its content that gets refused.
    EXPECT_EQ(Run("play " + dir.File("sines.dls"), out), 1u) << out;
    EXPECT_NE(out.find("not a MIDI file"), std::string::npos) << out;
}

TEST_F(CardCtl, RefusesBadCommandLinesAndMissingCards) {
    std::string out;
    for (const char* bad : {"", "dump 1", "dump x 2", "fail 1", "poke 1", "map 1", "erase", "devices 1", "midi 1 2"})
        EXPECT_EQ(Run(bad, out), 2u) << bad;
    // Run is called without /PIPE here, so the child takes the pipe name from this variable, which
    // it inherits from the test process.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", "\\\\.\\pipe\\quadrel-cardctl-tests-nobody");
    EXPECT_EQ(Run("state", out, false), 1u);
    EXPECT_NE(out.find("no card on \\\\.\\pipe\\quadrel-cardctl-tests-nobody"), std::string::npos) << out;
    // Removed again because later tests share this environment. The checks above are EXPECT and
    // not ASSERT, so a failure still reaches this line.
    SetEnvironmentVariableA("QUADREL_CARD_PIPE", nullptr);
}
