// The one queue into the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/core/ui_dispatcher.h"

namespace {

using velstro::gui::UiDispatcher;

// The wake callback runs when a post finds the queue empty, and later posts before the queue is
// drained add no wake. RunPosted runs the queued tasks on the calling thread, first posted first,
// and returns how many it ran.
TEST(UiDispatcher, WakesOnceForTasksPostedBeforeTheyRunAndRunsThemInOrder) {
    int wakes = 0;
    UiDispatcher dispatcher([&] { ++wakes; });
    std::vector<int> ran;
    // Each task captures its own i by value, so the order of the values in ran is the order the
    // tasks ran in.
    for (int i = 0; i < 3; ++i) dispatcher.Post([&ran, i] { ran.push_back(i); });
    EXPECT_EQ(wakes, 1) << "a queue that already holds tasks has its wake-up on the way";

    EXPECT_EQ(dispatcher.RunPosted(), 3);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    dispatcher.Post([] {});
    EXPECT_EQ(wakes, 2) << "an emptied queue needs a new wake-up";
}

// A post made from inside a running task is left for the next RunPosted rather than run in the
// same pass. That post finds the queue already emptied, so it wakes the UI thread again.
TEST(UiDispatcher, TaskMayPostAgainAndItsPostRunsNextTime) {
    int wakes = 0;
    UiDispatcher dispatcher([&] { ++wakes; });
    bool second = false;
    dispatcher.Post([&] { dispatcher.Post([&] { second = true; }); });
    EXPECT_EQ(dispatcher.RunPosted(), 1);
    EXPECT_FALSE(second);
    EXPECT_EQ(wakes, 2) << "the task's own post must wake the UI thread again";
    EXPECT_EQ(dispatcher.RunPosted(), 1);
    EXPECT_TRUE(second);
}

TEST(UiDispatcher, PostsFromManyThreadsAllRunEachThreadsInOrder) {
    // Atomic because the callback runs on whichever thread posts.
    std::atomic<int> wakes = 0;
    UiDispatcher dispatcher([&] { ++wakes; });
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                dispatcher.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    // RunPosted may return 0 while the posters lag behind, so this spins until all 2000 tasks have
    // run. Each seen[t] is written only here, on the draining thread.
    int ran = 0;
    while (ran < kThreads * kEach) ran += dispatcher.RunPosted();
    for (auto& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << "thread " << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

}  // namespace
