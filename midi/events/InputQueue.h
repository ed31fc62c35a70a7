// The events an input port has received and not yet handed out, with the rule that
// tells the reader once per batch: a notification is due when an event arrives after
// the reader found the queue empty (or at the first event), never once per event, so a
// flood of input makes one message, not thousands. When the source ends (the device
// went away) the reader is told too, and once it has taken what waits it learns that
// nothing more will come, which an idle queue cannot tell it.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "events/MidiMessages.h"

namespace midi {

constexpr size_t kInputQueueLimit = 65536;

enum class Popped {
    Event,  // the oldest event
    Empty,  // none waits; more may come
    Ended,  // none waits and none will: the source ended
};

class InputQueue {
public:
    explicit InputQueue(size_t limit = kInputQueueLimit) : limit_(limit) {}

    // Adds the events that fit (the rest are dropped and counted). True when the reader
    // must be told.
    bool Push(const std::vector<Event>& events);
    // The oldest event; Empty or Ended when none waits, which makes the next arrival due
    // a notice.
    Popped Pop(Event& event);
    // The source has ended: events that still wait are handed out, then Pop answers
    // Ended. True when the reader must be told (no notice is out).
    bool End();
    // Drops what waits; the next arrival is due a notice. An end stays.
    void Clear();
    bool HasEnded() const;
    size_t Dropped() const;

private:
    mutable std::mutex mutex_;
    std::deque<Event> events_;
    size_t limit_;
    size_t dropped_ = 0;
    bool told_ = false;  // a notice is out and the reader has not yet found the queue empty
    bool ended_ = false;
};

} // namespace midi
