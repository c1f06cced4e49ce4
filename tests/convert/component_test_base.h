// A conversion component in a test: the clip fixtures in a folder of the test's own, and every terminate
// event recorded in order. A test that deadlocks ends the program instead of hanging.
#pragma once

#include "convert/convert_component.h"
#include "fixtures/media_fixtures.h"
#include "media/main_thread.h"
#include "support/deadlock_watch.h"
#include "support/temp_folder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace varno::test {

class ComponentTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        component.TriggerEventInMainThread = false;
        component.OnTerminate = [this](ConvertComponent&, const TerminateInfo& info) {
            std::lock_guard<std::mutex> lock(eventsLock);
            terminations.push_back(info);
        };
    }

    std::vector<TerminateInfo> Terminations()
    {
        std::lock_guard<std::mutex> lock(eventsLock);
        return terminations;
    }

    // Until the all-done event, the last of a run.
    void WaitForAllDone()
    {
        PumpMessagesUntil([this] {
            const auto events = Terminations();
            return !events.empty() && events.back().TaskIndex == kAllTasksDone;
        });
    }

    // A clock for the component that a test moves on: every reading is `step` µs later than the last.
    ConvertComponent::Clock SteppingClock(std::int64_t step)
    {
        return [this, step] {
            return clockTime += step;
        };
    }

    DeadlockWatch watch{::testing::UnitTest::GetInstance()->current_test_info()->name(),
                        std::chrono::seconds(300)};
    std::atomic<std::int64_t> clockTime{0};
    TempFolder folder;
    MediaFixtures fixtures{folder};
    ConvertComponent component;
    std::mutex eventsLock;
    std::vector<TerminateInfo> terminations;
};

} // namespace varno::test
