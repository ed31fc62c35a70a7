// The input queue: order, its limit, one notice per batch, and the end of its source.
#include <gtest/gtest.h>

#include <vector>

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
        ASSERT_EQ(queue.Pop(e), Popped::Event);
        EXPECT_EQ(e.data1, key);
    }
    EXPECT_FALSE(queue.Push({Note(4)}));  // the reader has not yet found it empty
    ASSERT_EQ(queue.Pop(e), Popped::Event);
    EXPECT_EQ(queue.Pop(e), Popped::Empty);  // now it has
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
    ASSERT_EQ(queue.Pop(e), Popped::Event);
    EXPECT_EQ(e.data1, 1);
    queue.Clear();
    EXPECT_EQ(queue.Pop(e), Popped::Empty);
    EXPECT_TRUE(queue.Push({Note(6)}));
    ASSERT_EQ(queue.Pop(e), Popped::Event);
    EXPECT_EQ(e.data1, 6);
}

TEST(InputQueue, ClearingWithANoticeOutTellsAgainOnTheNextArrival) {
    InputQueue queue;
    EXPECT_TRUE(queue.Push({Note(1)}));
    queue.Clear();
    EXPECT_TRUE(queue.Push({Note(2)}));
}

TEST(InputQueue, AnEndIsToldOnceAndComesAfterWhatWaits) {
    struct Case {
        const char* name;
        bool noticeOut;  // events arrived and were not yet read when the source ended
    };
    for (const Case c : {Case{"idle", false}, Case{"events waiting", true}}) {
        InputQueue queue;
        Event e;
        if (c.noticeOut) {
            ASSERT_TRUE(queue.Push({Note(1), Note(2)})) << c.name;
        }
        EXPECT_FALSE(queue.HasEnded()) << c.name;
        // An idle reader must be told; one with a notice out learns it by reading on.
        EXPECT_EQ(queue.End(), !c.noticeOut) << c.name;
        EXPECT_TRUE(queue.HasEnded()) << c.name;
        for (uint8_t key : c.noticeOut ? std::vector<uint8_t>{1, 2} : std::vector<uint8_t>{}) {
            ASSERT_EQ(queue.Pop(e), Popped::Event) << c.name;
            EXPECT_EQ(e.data1, key) << c.name;
        }
        EXPECT_EQ(queue.Pop(e), Popped::Ended) << c.name;
        // Clearing (a stop) keeps the end: the queue never turns idle again.
        queue.Clear();
        EXPECT_EQ(queue.Pop(e), Popped::Ended) << c.name;
    }
}
