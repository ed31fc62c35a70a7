// The virtual card's memory: 16-bit words in 64K-word pages, and the layout the card
// starts with (documented in emulator/README.md).
#pragma once

#include <cstdint>
#include <vector>

namespace card {

constexpr uint32_t kDefaultPages = 64;
constexpr uint32_t kMaxPages = 512;  // 64 MB, all the sample pages a bank may have

// The initial layout.
constexpr uint32_t kReservedAddress = 0;
constexpr uint32_t kMapAddress = 0x1000;
constexpr uint32_t kMidiMapAddress = 0x1100;     // the map block holds the map and the bank table
constexpr uint32_t kMidiMapExtensionAddress = kMidiMapAddress + 404;
constexpr uint32_t kControlTableAddress = 0x3000;
constexpr uint32_t kControlTableWords = 64;
constexpr uint32_t kFreeAddress = kControlTableAddress + kControlTableWords;

class CardMemory {
public:
    // `pages` is taken into 1 to kMaxPages.
    explicit CardMemory(uint32_t pages);

    uint32_t Pages() const { return pages_; }
    uint32_t Size() const { return static_cast<uint32_t>(words_.size()); }

    // Whole ranges only: false, and nothing touched, when any word lies beyond memory.
    bool Read(uint32_t address, uint32_t count, uint16_t* out) const;
    bool Write(uint32_t address, uint32_t count, const uint16_t* in);
    // The same from and to words in wire order (low byte first), as requests carry them.
    bool ReadWire(uint32_t address, uint32_t count, uint8_t* out) const;
    bool WriteWire(uint32_t address, uint32_t count, const uint8_t* in);
    bool Contains(uint32_t address, uint32_t count) const;
    // Every word, for readers that check their own ranges against Size().
    const uint16_t* Words() const { return words_.data(); }

    // Clears memory and lays out the initial tables.
    void Reset();

private:
    uint32_t pages_;
    std::vector<uint16_t> words_;
};

} // namespace card
