// A journal of numbered entries, as the virtual card keeps its requests and its MIDI
// traffic: each entry takes the next sequence number, the oldest go first beyond the
// limit, and a reader asks for the entries from a number on. Not locked: its owner's
// lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace cardmodel {

// `Entry` has a `uint32_t sequence`.
template <typename Entry>
class SequenceJournal {
public:
    explicit SequenceJournal(std::size_t limit) : limit_(limit) {}

    // Numbers `entry` and keeps it; the kept entry.
    const Entry& Add(Entry entry) {
        entry.sequence = next_++;
        entries_.push_back(std::move(entry));
        if (entries_.size() > limit_)
            entries_.pop_front();
        return entries_.back();
    }

    std::vector<Entry> From(uint32_t sequence) const {
        std::vector<Entry> entries;
        for (const Entry& e : entries_)
            if (e.sequence >= sequence)
                entries.push_back(e);
        return entries;
    }

    // The number the next entry takes; clearing does not start it again.
    uint32_t Next() const { return next_; }
    void Clear() { entries_.clear(); }

private:
    std::size_t limit_;
    std::deque<Entry> entries_;
    uint32_t next_ = 0;
};

} // namespace cardmodel
