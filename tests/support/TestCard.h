// A virtual card served on a thread of the test for the whole run. Every library and
// program of the test process, and every program it starts, finds it through the
// inherited QUADREL_CARD_PIPE.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CardServer.h"

namespace quadrel_test {

// This process's number, for names other test processes must not share.
inline const std::string& Suffix() {
    static const std::string suffix = std::to_string(GetCurrentProcessId());
    return suffix;
}

class CTestCard : public ::testing::Environment {
public:
    explicit CTestCard(std::string pipePrefix) : pipe_("\\\\.\\pipe\\" + std::move(pipePrefix) + Suffix()) {}
    void SetUp() override {
        ASSERT_TRUE(server_.Start(pipe_));
        SetEnvironmentVariableA("QUADREL_CARD_PIPE", pipe_.c_str());
    }
    void TearDown() override { server_.Stop(); }
    card::VirtualCard& Card() { return card_; }

private:
    std::string pipe_;
    card::VirtualCard card_{64};
    card::CCardServer server_{card_};
};

} // namespace quadrel_test
