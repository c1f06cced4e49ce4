// A probe test: the libraries loaded, the fixtures' folder, and every message the logger delivers.
#pragma once

#include "fixtures/media_fixtures.h"
#include "media/logger.h"

#include <gtest/gtest.h>
#include <vector>

namespace varno::test {

struct LoggedMessage
{
    const void* sender;
    LogLevel level;
    std::string text;
};

class ProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        LoggerInstance().SetOnLog(
            [this](const void* sender, std::uint32_t, LogLevel level, const std::string& text) {
                logged.push_back({sender, level, text});
            });
    }

    void TearDown() override { LoggerInstance().SetOnLog({}); }

    // The messages a probe logged itself (the libraries' own lines left out).
    std::vector<LoggedMessage> FromProbe(const void* probe) const
    {
        std::vector<LoggedMessage> own;
        for (const LoggedMessage& message : logged) {
            if (message.sender == probe)
                own.push_back(message);
        }
        return own;
    }

    TempFolder folder;
    MediaFixtures fixtures{folder};
    std::vector<LoggedMessage> logged;
};

} // namespace varno::test
