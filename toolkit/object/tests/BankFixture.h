// A bank directory of its own per test, with instrument and wave files made to order,
// and a host that records what the object shows and sends.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Brisane.h"
#include "format/Bank94k.h"
#include "format/CheckSum.h"
#include "format/Instrument94i.h"
#include "object/ObjectHost.h"
#include "object/WorkFiles.h"
#include "tests/TestFiles.h"

namespace toolkit::testing {

class RecordingHost : public ObjectHost {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool SendStatus(void* window, std::uint32_t message, const char* text, std::uint32_t param, long& answer) override {
        if (window != liveWindow)
            return false;
        sent.push_back({message, text, param});
        answer = sent.size() <= answers.size() ? answers[sent.size() - 1] : 1;
        return true;
    }
    std::string LoadText(unsigned id) override {
        if (textFailure)
            std::rethrow_exception(textFailure);
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }

    struct Sent {
        std::uint32_t message;
        std::string text;
        std::uint32_t param;
    };
    std::vector<std::string> messages;
    std::vector<Sent> sent;
    std::vector<long> answers;        // answers of the status window, 1 once they run out
    void* liveWindow = nullptr;       // the one window that exists
    std::map<unsigned, std::string> texts;
    std::exception_ptr textFailure;   // thrown by LoadText when set
};

// A wave used by an instrument: its file name and the range the instrument plays.
struct WaveUse {
    std::string file;  // "name.wav" or "name.smp"
    std::uint32_t first;
    std::uint32_t last;
    std::uint16_t width = 16;
};

class BankTest : public ::testing::Test {
protected:
    BankTest() : object(host) {}

    std::string Path(const std::string& name) const { return dir.File(name); }
    std::string Bank() const { return Path("song.94k"); }
    std::string List() const { return ReadText(Path("94L.tmp")); }

    static std::string ReadText(const std::string& path) {
        const common::Bytes data = ReadFileBytes(path);
        return std::string(data.begin(), data.end());
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // A wave file whose bytes start with `seed` (so that check sums differ by seed).
    void MakeWave(const std::string& file, std::uint8_t seed, std::size_t size = 600) const {
        common::Bytes data(size);
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<std::uint8_t>(seed + i);
        WriteFile(Path(file), data);
    }

    // An instrument file "<name>.94i" playing `waves`; the wave files are made too unless
    // `makeWaves` is false.
    void MakeInstrument(const std::string& name, const std::vector<WaveUse>& waves, bool makeWaves = true) const {
        std::vector<WaveReference> references;
        for (const WaveUse& use : waves) {
            const std::size_t dot = use.file.find('.');
            std::string indexName;
            MakeIndexName(use.file.substr(0, dot), use.file.substr(dot + 1), indexName);
            references.push_back({indexName, use.first, use.last, use.width,
                                  static_cast<std::uint16_t>(references.size())});
            if (makeWaves)
                MakeWave(use.file, static_cast<std::uint8_t>(use.file[0]));
        }
        const common::Bytes mins(40, static_cast<std::uint8_t>(name[0]));
        WriteFile(Path(name + ".94i"), BuildInstrumentFile(references, {}, mins));
    }

    // The index name of a wave file, as the wave list holds it.
    static std::string WaveName(const std::string& file) {
        const std::size_t dot = file.find('.');
        std::string indexName;
        MakeIndexName(file.substr(0, dot), file.substr(dot + 1), indexName);
        return indexName;
    }

    std::vector<std::string> WaveNames() const {
        std::vector<std::string> names;
        for (const Pcm_typ& wave : object.Waves())
            names.push_back(wave.name);
        return names;
    }

    TempDir dir;
    RecordingHost host;
    CCompileBanksObject object;
};

} // namespace toolkit::testing
