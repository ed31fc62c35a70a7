// Compiled banks for tests, written by the toolkit's MakeBinary from a few parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/Bank94b.h"

namespace fixture {

struct BankContents {
    std::string name = "TESTBANK";
    uint8_t priority = 0;  // the PRIO flag byte
    std::vector<toolkit::Assignment> instruments;
    std::vector<toolkit::Assignment> drums;
    std::vector<toolkit::Relocation> relocations;  // byte offsets in the parameter words
    std::vector<uint16_t> parameters;              // the PARA words (written with IMAP and RLOC)
    std::vector<uint16_t> samples;                 // the SAMP words
    bool withParameters = true;
    bool withSamples = true;
    uint32_t largeWaveFlag = 0;
};

// A bank of one 16-word parameter page and 16 sample words, mapping program and
// variation pairs to word 0 of the page.
BankContents SmallBank(const std::string& name, uint8_t priority,
                   const std::vector<std::pair<uint8_t, uint8_t>>& programs = {{0, 0}});

common::Bytes MakeBank(const BankContents& contents);

// A bank file written in the temporary folder under a name of the caller's (unique to
// its test) after the process id, removed with the object.
class TempBankFile {
public:
    TempBankFile(const std::string& name, const BankContents& contents);
    ~TempBankFile();
    TempBankFile(const TempBankFile&) = delete;
    TempBankFile& operator=(const TempBankFile&) = delete;

    std::string Path() const { return path_.string(); }
    std::u16string WidePath() const { return path_.u16string(); }
    bool Written() const { return written_; }

private:
    std::filesystem::path path_;
    bool written_ = false;
};

} // namespace fixture
