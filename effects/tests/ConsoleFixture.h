// What the in-process tests of the console's windows share: the virtual card on a thread
// with US English texts, a settings root and presets folder of each test's own, the
// shared box answered by script, and the main sheet opened on a presets file and closed
// as a user does.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Console.h"
#include "DspLibrary.h"
#include "MainPanel.h"
#include "PresetStore.h"
#include "SharedBoxes.h"
#include "card/VirtualCard.h"
#include "core/PresetImage.h"

namespace ravelo_test {

using quadrel_test::Suffix;

card::VirtualCard& Card();

constexpr UINT kYes = quadrel_test::kSharedBoxButton1, kNo = quadrel_test::kSharedBoxButton2,
               kCancel = quadrel_test::kSharedBoxButton3;

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<std::string> BoxTexts();
// A fresh script with these answers; every box after them is closed.
void Answer(std::vector<UINT> answers);
// Handles what waits for this thread's windows, a few rounds.
void Pump();
// Handles messages until `done` is true or `milliseconds` passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 2000);

// The controls sent to the DSP since journal sequence `from` (the switches' guarded
// sends too), as "number:byte" or "number:byte,byte", blank-separated.
std::string Sent(uint32_t from);

// Presets "Default", "001" ... "nnn", each with its own reverb send of the MIDI source.
ravelo::PresetImage Numbered(int count);

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Presets() const { return folder_ + "\\" + ravelo::kPresetsFileName; }
    // The card's mixer named as a fresh installation names it.
    static void LinkTheCardsMixer();

    void OpenPanel(const ravelo::PresetImage& image);
    void ClosePanel();
    ravelo::CGeneralPanel& Page() { return panel_->General(); }
    void Select(std::vector<int> entries);
    void Command(UINT id);
    void Click(int button);
    std::vector<std::string> Entries();

    std::string root_, productKey_, folder_;
    ravelo::CDspLibrary dsp_;
    std::unique_ptr<ravelo::CPresetStore> store_;
    std::unique_ptr<ravelo::CConsole> console_;
    std::unique_ptr<ravelo::CMainPanel> panel_;
};

} // namespace ravelo_test
