/*
 * Gathers the words of one parameter page in memory and hands them to the file when the page ends.
 * Append adds at the end of the page, Patch rewrites a word already added, in memory or in the
 * file according to its page, and Relocate notes the words that hold addresses. Create must come
 * before the first Append, and Close writes the last page without padding.
 */
#include "compiler/ParameterImage.h"

#include <new>

namespace toolkit {

namespace {

constexpr std::size_t kRelocationBlock = 10240;

} // namespace

bool ParameterImage::Fail(const std::string& text) {
    output_.Error(text);
    return false;
}

bool ParameterImage::Begin() {
    try {
        relocations_.clear();
        // Reserves the first block only; push_back grows the table from there until Relocate
        // refuses at kRelocationCapacity entries.
        relocations_.reserve(kRelocationBlock);
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory for relloc table");
    }
    return true;
}

bool ParameterImage::Create(const std::string& path) {
    page_ = 0;
    words_ = 0;
    current_.clear();
    return file_.Create(path) || Fail("error in opening paramt");
}

bool ParameterImage::Close() {
    const bool written = current_.empty() || file_.AppendWords(current_);
    current_.clear();
    return file_.Close() && written;
}

bool ParameterImage::Append(const std::vector<std::uint16_t>& words) {
    if (words_ + words.size() > kParameterPageWords || !file_.IsOpen())
        return false;
    current_.insert(current_.end(), words.begin(), words.end());
    words_ += static_cast<std::uint32_t>(words.size());
    return true;
}

bool ParameterImage::Patch(std::uint64_t absoluteWord, std::uint16_t value) {
    const std::uint64_t pageStart = Absolute(0);
    // With pages of 0x10000 words, word 0x10005 on page 1 is index 5 of current_; word 5 belongs
    // to page 0, is already in the file and is written at byte 10.
    if (absoluteWord >= pageStart && absoluteWord - pageStart < current_.size()) {
        current_[static_cast<std::size_t>(absoluteWord - pageStart)] = value;
        return true;
    }
    return file_.WriteU16At(2 * absoluteWord, value) || Fail("Error in writing param.tmp");
}

bool ParameterImage::NextPage() {
    if (page_ + 1 == kParameterPages)
        return Fail(Format("Error : more than %u parameter pages", kParameterPages));
    // The padding is worked out from words_, so the count is reset only afterwards.
    if (!file_.AppendWords(current_) || !file_.AppendZeros(2ull * (kParameterPageWords - words_)))
        return Fail("Error in writing param.tmp");
    current_.clear();
    ++page_;
    words_ = 0;
    return true;
}

bool ParameterImage::Relocate(std::uint64_t absoluteWord, std::uint8_t kind, std::uint8_t page) {
    if (relocations_.size() == kRelocationCapacity)
        return Fail("Not enough memory for relloc table");
    try {
        relocations_.push_back({static_cast<std::uint32_t>(2 * absoluteWord), kind, page});
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory for relloc table");
    }
    return true;
}

} // namespace toolkit
