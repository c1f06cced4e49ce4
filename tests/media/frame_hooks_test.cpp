#include "fixtures/media_fixtures.h"
#include "media/frame_hooks.h"
#include "media/logger.h"
#include "media/text_printf.h"

#include <array>
#include <cinttypes>
#include <gtest/gtest.h>

namespace varno {
namespace {

class FrameHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::LoadMediaLibraries();
        LoggerInstance().SetOnLog(
            [this](const void*, std::uint32_t, LogLevel level, const std::string& text) {
                logged.push_back({level, text});
            });
    }
    void TearDown() override
    {
        LoggerInstance().SetOnLog({});
        ReleaseFrameHooks(list);
    }

    std::string AddressText(const int* counter)
    {
        return FormatText("%" PRIxPTR, reinterpret_cast<std::uintptr_t>(counter));
    }

    FrameHookList list;
    std::vector<std::pair<LogLevel, std::string>> logged;
};

TEST_F(FrameHookTest, HooksRunInOrderFromOneLoadedModuleAndAreReleasedOnce)
{
    int releases = 0;
    ASSERT_EQ(AddFrameHook(list, {HOOK_FULL, "10", AddressText(&releases)}), 0);
    ASSERT_EQ(AddFrameHook(list, {HOOK_FULL, "20", AddressText(&releases)}), 0);
    ASSERT_EQ(list.size(), 2u);

    std::array<std::uint8_t, 8> luma{}, chroma{};
    FrameHookPicture picture{{luma.data(), chroma.data(), nullptr, nullptr}, {8, 8, 0, 0}};
    RunFrameHooks(list, &picture, 0, 8, 1, 40);
    EXPECT_EQ(luma[0], 10);
    EXPECT_EQ(luma[1], 20);
    // The second Configure saw the first one's count: the plug-in file was loaded once.
    EXPECT_EQ(chroma[1], chroma[0] + 1);

    ReleaseFrameHooks(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(logged.empty());
}

TEST_F(FrameHookTest, APlugInWithoutConfigureTakesNoArguments)
{
    ASSERT_EQ(AddFrameHook(list, {HOOK_NO_CONFIGURE}), 0);
    std::array<std::uint8_t, 4> luma{};
    FrameHookPicture picture{{luma.data(), nullptr, nullptr, nullptr}, {4, 0, 0, 0}};
    RunFrameHooks(list, &picture, 0, 4, 1, 0);
    EXPECT_EQ(luma[0], 99);

    EXPECT_EQ(AddFrameHook(list, {HOOK_NO_CONFIGURE, "5"}), -2);
    EXPECT_EQ(logged.back().second,
              std::string("Failed to find Configure entrypoint in ") + HOOK_NO_CONFIGURE);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(FrameHookTest, FailuresReturnTheirCodesAndLogWhy)
{
    EXPECT_EQ(AddFrameHook(list, {}), -2);
    EXPECT_TRUE(logged.empty()) << "no arguments is not logged";

    EXPECT_EQ(AddFrameHook(list, {HOOK_NO_PROCESS}), -2);
    EXPECT_EQ(logged.back(), std::pair(LogLevel::Error, std::string("Failed to find Process entrypoint in ") +
                                                            HOOK_NO_PROCESS));

    EXPECT_EQ(AddFrameHook(list, {HOOK_FAILING_CONFIGURE, "1"}), -22);
    EXPECT_EQ(logged.back(),
              std::pair(LogLevel::Error, std::string("Failed to Configure ") + HOOK_FAILING_CONFIGURE));

    test::TempFolder folder;
    const std::string missing = folder.File("missing_hook.so");
    EXPECT_EQ(AddFrameHook(list, {missing}), -1);
    EXPECT_NE(logged.back().second.find("missing_hook.so"), std::string::npos) << logged.back().second;

    test::WriteTextFile(folder.File("text_hook.so"), "not a shared object");
    EXPECT_EQ(AddFrameHook(list, {folder.File("text_hook.so")}), -1);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace varno
