// The events an input port has received and not yet handed out, with the rule that
// tells the reader once per batch: a notification is due when an event arrives after
// the reader found the queue empty (or at the first event), never once per event, so a
// flood of input makes one message, not thousands.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "events/MidiMessages.h"

namespace midi {

constexpr size_t kInputQueueLimit = 65536;

class InputQueue {
public:
    explicit InputQueue(size_t limit = kInputQueueLimit) : limit_(limit) {}

    // Adds the events that fit (the rest are dropped and counted). True when the reader
    // must be told.
    bool Push(const std::vector<Event>& events);
    // The oldest event; false when none waits, which makes the next arrival due a notice.
    bool Pop(Event& event);
    // Drops what waits; the next arrival is due a notice.
    void Clear();
    size_t Dropped() const;

private:
    mutable std::mutex mutex_;
    std::deque<Event> events_;
    size_t limit_;
    size_t dropped_ = 0;
    bool told_ = false;  // a notice is out and the reader has not yet found the queue empty
};

} // namespace midi
