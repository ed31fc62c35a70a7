/*
 * Passes events from the receiving thread to the reader under one mutex; told_ holds back further
 * notices until Pop finds the queue empty or Clear resets it.
 */
#include "events/InputQueue.h"

namespace midi {

bool InputQueue::Push(const std::vector<Event>& events) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t added = 0;
    for (const Event& e : events) {
        // With a limit of 2 and three new events, two are stored and one is counted as dropped;
        // the result is still true if no notice was out.
        if (events_.size() >= limit_) {
            ++dropped_;
            continue;
        }
        events_.push_back(e);
        ++added;
    }
    if (!added || told_)
        return false;
    told_ = true;
    return true;
}

Popped InputQueue::Pop(Event& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) {
        told_ = false;
        return ended_ ? Popped::Ended : Popped::Empty;
    }
    event = events_.front();
    events_.pop_front();
    return Popped::Event;
}

bool InputQueue::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    if (told_)
        return false;
    told_ = true;
    return true;
}

bool InputQueue::HasEnded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void InputQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    told_ = false;
}

size_t InputQueue::Dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

} // namespace midi
