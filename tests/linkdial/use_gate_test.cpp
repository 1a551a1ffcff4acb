// The use gate the manager and the core stand behind: a retired gate admits no new use, and its
// owner's wait ends only once the last use has left.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "common/win32_threads.h"
#include "linkdial/api/use_gate.h"

namespace {

// Uses are entered and left on this thread and the waits ask with no time to spare: what a wait says
// depends only on the uses still held.
TEST(UseGate, RetireRefusesNewUsesAndIsUnusedOnlyAfterTheLastLeave) {
    struct Case {
        const char* what;
        int entered;
        int leftBeforeRetire;
        int leftAfterRetire;
        bool unusedAfterRetire;
    };
    const Case cases[] = {
        {"never used", 0, 0, 0, true},
        {"every use left before the retire", 2, 2, 0, true},
        {"a use still in progress", 2, 1, 0, false},
        {"the last use leaves after the retire", 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VKOCUseGate gate;
        for (int i = 0; i < c.entered; ++i)
            ASSERT_TRUE(gate.Enter());
        for (int i = 0; i < c.leftBeforeRetire; ++i)
            gate.Leave();
        EXPECT_FALSE(gate.Retired());
        EXPECT_FALSE(gate.WaitUntilUnused(0)) << "a gate in service is never done with";

        gate.Retire();
        EXPECT_TRUE(gate.Retired());
        EXPECT_FALSE(gate.Enter()) << "a use was admitted after the retire";
        for (int i = 0; i < c.leftAfterRetire; ++i)
            gate.Leave();
        EXPECT_EQ(gate.WaitUntilUnused(0), c.unusedAfterRetire);

        for (int i = c.leftBeforeRetire + c.leftAfterRetire; i < c.entered; ++i)
            gate.Leave();
        EXPECT_TRUE(gate.WaitUntilUnused(0));
        EXPECT_FALSE(gate.Enter());
    }
}

// The owner's wait without limit comes back once a use held on another thread leaves, and not before.
TEST(UseGate, TheOwnersWaitEndsWithTheLastLeaveOnAnotherThread) {
    VKOCUseGate gate;
    ASSERT_TRUE(gate.Enter());
    std::atomic<bool> left{false};
    companion::Thread user([&] {
        ::Sleep(100); // gives the owner time to be waiting already; nothing depends on it
        left = true;
        gate.Leave();
    });
    gate.Retire();
    EXPECT_TRUE(gate.WaitUntilUnused(INFINITE));
    EXPECT_TRUE(left) << "the wait ended while the use was still held";
    user.join();
}

} // namespace
