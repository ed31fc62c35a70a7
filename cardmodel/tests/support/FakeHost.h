// Host memory for native tests: buffers registered at made-up 32-bit addresses, so the
// pointer fields of requests work the same in a 64-bit process.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "cardmodel/CardFrame.h"

class FakeHost : public cardmodel::HostMemory {
public:
    // Registers `bytes` bytes at a fresh address and returns the address.
    uint32_t Add(std::vector<uint8_t> bytes) {
        const uint32_t address = next_;
        next_ += static_cast<uint32_t>(bytes.size()) + 0x1000;
        regions_[address] = std::move(bytes);
        return address;
    }
    std::vector<uint8_t>& Region(uint32_t address) { return regions_.at(address); }

    uint8_t* At(uint32_t address, size_t bytes) override {
        auto it = regions_.upper_bound(address);
        if (it == regions_.begin())
            return nullptr;
        --it;
        const uint64_t offset = address - it->first;
        if (offset + bytes > it->second.size())
            return nullptr;
        return it->second.data() + offset;
    }

private:
    uint32_t next_ = 0x10000;
    std::map<uint32_t, std::vector<uint8_t>> regions_;
};
