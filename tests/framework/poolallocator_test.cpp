#include "zeitgeist/poolallocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <thread>
#include <vector>

#include "zeitgeist/parameterlist.h"

using zeitgeist::PoolAllocate;
using zeitgeist::PoolFree;

TEST(PoolAllocatorTest, LiveBlocksNeverOverlapAcrossSizes) {
    std::vector<std::pair<char*, size_t>> blocks;
    for (size_t bytes : {1u, 16u, 17u, 40u, 512u, 513u, 4096u}) {
        for (int i = 0; i < 3; ++i) {
            char* block = static_cast<char*>(PoolAllocate(bytes));
            std::memset(block, static_cast<int>(blocks.size()), bytes);
            blocks.emplace_back(block, bytes);
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t k = 0; k < blocks[i].second; ++k) {
            ASSERT_EQ(blocks[i].first[k], static_cast<char>(i));
        }
    }
    for (const auto& b : blocks) PoolFree(b.first, b.second);
}

TEST(PoolAllocatorTest, ListsMayBeFreedOnAnotherThread) {
    zeitgeist::ParameterList list;
    for (int i = 0; i < 20; ++i) list.AddList().AddText("nested");
    std::thread([moved = std::move(list)]() mutable { moved.Clear(); }).join();
    zeitgeist::ParameterList next;
    next.AddList().AddValue(1.5f);
    float f = 0;
    EXPECT_TRUE(next.GetList(next.begin())->GetValue(next.GetList(next.begin())->begin(), f));
    EXPECT_EQ(f, 1.5f);
}

namespace {

void* gLateBlock = nullptr;

// Made before the thread's pool, so it is destroyed after it.
struct AllocatesAtThreadEnd {
    ~AllocatesAtThreadEnd() { gLateBlock = PoolAllocate(17); }
};

}  // namespace

// A block allocated once its thread's pool is gone may be freed into another thread's pool,
// which hands it out for any request of its size class.
TEST(PoolAllocatorTest, ABlockMadeAfterThePoolWasGoneHoldsItsWholeClass) {
    std::thread([] {
        thread_local AllocatesAtThreadEnd late;
        (void)&late;
        PoolFree(PoolAllocate(8), 8);
    }).join();
    ASSERT_NE(gLateBlock, nullptr);
    PoolFree(gLateBlock, 17);
    void* reused = PoolAllocate(32);
    EXPECT_GE(malloc_usable_size(reused), 32u);
    std::memset(reused, 1, 32);
    PoolFree(reused, 32);
}

// The sanitizer build runs the pooled path too, with free blocks poisoned.
TEST(PoolAllocatorTest, FreedBlocksAreReusedInEveryBuild) {
    char* block = static_cast<char*>(PoolAllocate(20));
    std::memset(block, 2, 20);
    PoolFree(block, 20);
    char* again = static_cast<char*>(PoolAllocate(24));
    EXPECT_EQ(again, block);
    std::memset(again, 3, 24);
    PoolFree(again, 24);
}
