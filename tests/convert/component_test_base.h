// A conversion component in a test: the clip fixtures in a folder of the test's own, and every terminate
// event recorded in order, from whichever thread raised it.
#pragma once

#include "convert/convert_component.h"
#include "fixtures/media_fixtures.h"
#include "media/main_thread.h"
#include "support/temp_folder.h"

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
            return !events.empty() && events.back().TaskIndex == -1;
        });
    }

    TempFolder folder;
    MediaFixtures fixtures{folder};
    ConvertComponent component;
    std::mutex eventsLock;
    std::vector<TerminateInfo> terminations;
};

} // namespace varno::test
