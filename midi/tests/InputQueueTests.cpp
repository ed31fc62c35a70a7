// The input queue: order, its limit, and one notice per batch.
#include <gtest/gtest.h>

#include "events/InputQueue.h"

using namespace midi;

namespace {

Event Note(uint8_t key) { return Event{0, 0x90, key, 100}; }

} // namespace

TEST(InputQueue, HandsOutInOrderAndTellsOncePerBatch) {
    InputQueue queue;
    EXPECT_TRUE(queue.Push({Note(1)}));           // first arrival: tell the reader
    EXPECT_FALSE(queue.Push({Note(2), Note(3)}));  // a notice is still out
    Event e;
    for (uint8_t key : {1, 2, 3}) {
        ASSERT_TRUE(queue.Pop(e));
        EXPECT_EQ(e.data1, key);
    }
    EXPECT_FALSE(queue.Push({Note(4)}));  // the reader has not yet found it empty
    ASSERT_TRUE(queue.Pop(e));
    EXPECT_FALSE(queue.Pop(e));           // now it has
    EXPECT_TRUE(queue.Push({Note(5)}));
    EXPECT_FALSE(queue.Push({}));         // nothing arrived: nothing to tell
}

TEST(InputQueue, DropsWhatDoesNotFitAndClearsToANewBatch) {
    InputQueue queue(2);
    EXPECT_TRUE(queue.Push({Note(1), Note(2), Note(3)}));
    EXPECT_EQ(queue.Dropped(), 1u);
    EXPECT_FALSE(queue.Push({Note(4)}));
    EXPECT_EQ(queue.Dropped(), 2u);
    Event e;
    ASSERT_TRUE(queue.Pop(e));
    EXPECT_EQ(e.data1, 1);
    queue.Clear();
    EXPECT_FALSE(queue.Pop(e));
    EXPECT_TRUE(queue.Push({Note(6)}));
    ASSERT_TRUE(queue.Pop(e));
    EXPECT_EQ(e.data1, 6);
}

TEST(InputQueue, ClearingWithANoticeOutTellsAgainOnTheNextArrival) {
    InputQueue queue;
    EXPECT_TRUE(queue.Push({Note(1)}));
    queue.Clear();
    EXPECT_TRUE(queue.Push({Note(2)}));
}
