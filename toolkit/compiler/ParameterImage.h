// The compiled parameter memory "param.tmp": pages of at most 0x10000 16-bit words, every
// page but the last padded with zeros to its full size, and the relocation table of the
// words that hold addresses. The current page is kept in memory, where the table sharing
// patches its pointers, and goes to the file when the next page starts or the image closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/CompileOutput.h"
#include "compiler/WorkFile.h"
#include "format/Bank94b.h"

namespace toolkit {

constexpr std::uint32_t kPageDataLimit = 0xFFFF;  // a page's data never grows beyond this
constexpr std::uint32_t kParameterPages = 256;   // page numbers are written as one byte
constexpr std::size_t kRelocationCapacity = 8 * 10240;

class ParameterImage {
public:
    explicit ParameterImage(const CompileOutput& output) : output_(output) {}

    // Empties the relocation table and allocates its first block ("Not enough memory
    // for relloc table").
    bool Begin();
    // Creates "param.tmp" ("error in opening paramt") and starts page 0.
    bool Create(const std::string& path);
    // Writes the current page and closes; false when a write failed.
    bool Close();

    std::uint32_t Page() const { return page_; }
    std::uint32_t Words() const { return words_; }
    // Absolute word index of the next word of the current page.
    std::uint64_t Here() const { return Absolute(words_); }
    std::uint64_t Absolute(std::uint32_t word) const { return static_cast<std::uint64_t>(page_) * kParameterPageWords + word; }

    // Appends to the current page; false, without a message, when the page would
    // overflow or the write fails.
    bool Append(const std::vector<std::uint16_t>& words);
    // Sets a word of the current page or of an earlier one.
    bool Patch(std::uint64_t absoluteWord, std::uint16_t value);
    // Pads the page with zero words and starts the next one at word 0.
    bool NextPage();

    // Records a relocation of the word at `absoluteWord`.
    bool Relocate(std::uint64_t absoluteWord, std::uint8_t kind, std::uint8_t page);
    const std::vector<Relocation>& Relocations() const { return relocations_; }

private:
    bool Fail(const std::string& text);

    const CompileOutput& output_;
    WorkFile file_;
    std::uint32_t page_ = 0;
    std::uint32_t words_ = 0;
    std::vector<std::uint16_t> current_;  // the current page's words, not yet in the file
    std::vector<Relocation> relocations_;
};

} // namespace toolkit
