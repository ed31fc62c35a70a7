// The port test's device matching, its question and its retry loop.
#include <gtest/gtest.h>

#include <vector>

#include "core/PortTest.h"

namespace {

// The first flag marks a recording device, the second one that can be opened. The other card's
// devices can't be opened either, so they would appear in the busy list if the name filter let
// them through.
const std::vector<lumora::ListedWaveDevice> kSystem = {
    {"Ardel 9407, Wave nb 1", false, true},
    {"Other card, Wave Out", false, false},
    {"Ardel 9407, Wave nb 2", false, false},
    {"Ardel 9407, Wave Record", true, false},
    {"Other card, Wave In", true, false},
};

} // namespace

TEST(PortTestCore, ProbesOnlyMatchingDevices) {
    struct Case { bool tryOpen; const char* busy; uint32_t outputs; unsigned probes; };
    // Part of a name is enough to match: "Wave nb" finds nb 1 and nb 2. With the recording device
    // that makes 3 probes but only 2 outputs. nb 1 opens, so the other two are listed, each after
    // a line break.
    const Case cases[] = {
        {true, "\nArdel 9407, Wave nb 2\nArdel 9407, Wave Record", 2, 3},
        {false, "", 2, 0},  // counted, never opened
    };
    for (const Case& c : cases) {
        unsigned probes = 0;
        lumora::ListedWaveDevices devices(kSystem, &probes);
        uint32_t outputs = 99;
        EXPECT_EQ(lumora::FindBusyWaveDevices(devices, "Ardel 9407, Wave nb", "Ardel 9407, Wave Record", c.tryOpen,
                                              &outputs),
                  c.busy);
        EXPECT_EQ(outputs, c.outputs);
        EXPECT_EQ(probes, c.probes);
    }
}

TEST(PortTestCore, NoDevicesCountsZero) {
    lumora::ListedWaveDevices devices({}, nullptr);
    // The 5 must be overwritten even when there is nothing to count.
    uint32_t outputs = 5;
    EXPECT_EQ(lumora::FindBusyWaveDevices(devices, "Ardel", "Ardel", true, &outputs), "");
    EXPECT_EQ(outputs, 0u);
}

TEST(PortTestCore, QuestionWrapsTheBusyList) {
    // No line break is added between the colon and the list; lists from FindBusyWaveDevices bring
    // a leading one for each device.
    EXPECT_EQ(lumora::ComposeBusyQuestion(lumora::kWavePlaybackBusyLine),
              "Some Midi/Wave devices using the Digital Signal Processor are still playing :"
              "Ardel 9407, Wave nb 1...8\n"
              ".\nPlease Close this(those) device(s) and Retry."
              "\nIgnoring this message may cause the sound board to crash (Hard Reset needed)");
}

TEST(PortTestCore, AnswersDecideTheResult) {
    // busy: what each run of the test finds; answers: the user's buttons in turn.
    struct Case { std::vector<std::string> busy; std::vector<int> answers; int result; size_t runs; };
    // Result 1 means go on, 0 means stop. For {"x", ""} with answer 4, the first run asks, Retry
    // starts a second run, and that finds nothing and returns 1 without asking again.
    const Case cases[] = {
        {{""}, {}, 1, 1},                               // nothing busy: no question
        {{"x"}, {5}, 1, 1},                             // Ignore
        {{"x"}, {3}, 0, 1},                             // Abort
        {{"x"}, {2}, 0, 1},                             // closed without a button
        {{"x", ""}, {4}, 1, 2},                         // Retry after the ports were freed
        {{"x", "x"}, {4, 3}, 0, 2},                     // still busy, then Abort
        {{"x", "x", "x"}, {4, 4, 5}, 1, 3},             // still busy twice, then Ignore
    };
    for (const Case& c : cases) {
        size_t runs = 0;
        size_t asked = 0;
        std::vector<std::string> questions;
        // at() throws if the loop runs or asks more often than the case provides, instead of
        // reading past the end.
        const int result = lumora::RunPortTest(
            [&] { return c.busy.at(runs++); },
            [&](const std::string& question) {
                questions.push_back(question);
                return c.answers.at(asked++);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(runs, c.runs);
        // Every scripted answer must be used up, so a loop that gives up too early is noticed too.
        EXPECT_EQ(asked, c.answers.size());
        for (const std::string& q : questions)
            EXPECT_EQ(q, lumora::ComposeBusyQuestion("x"));
    }
}
