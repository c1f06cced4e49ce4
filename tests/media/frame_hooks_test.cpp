/*
 * Tests loading frame-hook plug-ins from shared objects into a FrameHookList, running them in
 * order on picture planes, and releasing them. It also covers the codes returned and the lines
 * logged when loading fails. The fixture collects every log line with its level and releases the
 * list after each test. The last test checks that a plug-in loads only by an absolute path that
 * stays inside the plug-in folder.
 */
#include "fixtures/media_fixtures.h"
#include "media/frame_hooks.h"
#include "media/logger.h"
#include "media/plugin_folder.h"
#include "media/text_printf.h"

#include <array>
#include <cinttypes>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno {
namespace {

class FrameHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::LoadMediaLibraries();
        // Every logged line is kept with its level, so the tests can check the message for each
        // failure.
        LoggerInstance().SetOnLog(
            [this](const void*, std::uint32_t, LogLevel level, const std::string& text) {
                logged.push_back({level, text});
            });
    }
    void TearDown() override
    {
        // The log sink is cleared before releasing, so nothing logged during the release reaches
        // the fixture.
        LoggerInstance().SetOnLog({});
        ReleaseFrameHooks(list);
    }

    // The counter's address in hex, passed as an argument to the plug-in; after two hooks are
    // released the counter reads 2.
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
    // The first item is the plug-in file and the rest are its arguments.
    ASSERT_EQ(AddFrameHook(list, {HOOK_FULL, "10", AddressText(&releases)}), 0);
    ASSERT_EQ(AddFrameHook(list, {HOOK_FULL, "20", AddressText(&releases)}), 0);
    ASSERT_EQ(list.size(), 2u);

    std::array<std::uint8_t, 8> luma{}, chroma{};
    // Plane pointers, then line sizes: only luma and chroma rows of 8 bytes are given.
    FrameHookPicture picture{{luma.data(), chroma.data(), nullptr, nullptr}, {8, 8, 0, 0}};
    RunFrameHooks(list, &picture, 0, 8, 1, 40);
    // The hooks ran in the order added: the first wrote 10 and the second 20.
    EXPECT_EQ(luma[0], 10);
    EXPECT_EQ(luma[1], 20);
    // The second Configure saw the first one's count: the plug-in file was loaded once.
    EXPECT_EQ(chroma[1], chroma[0] + 1);

    // Releasing empties the list and releases each hook once.
    ReleaseFrameHooks(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(logged.empty());
}

TEST_F(FrameHookTest, APlugInWithoutConfigureTakesNoArguments)
{
    // A plug-in without Configure is accepted with no arguments; its Process writes 99.
    ASSERT_EQ(AddFrameHook(list, {HOOK_NO_CONFIGURE}), 0);
    std::array<std::uint8_t, 4> luma{};
    FrameHookPicture picture{{luma.data(), nullptr, nullptr, nullptr}, {4, 0, 0, 0}};
    RunFrameHooks(list, &picture, 0, 4, 1, 0);
    EXPECT_EQ(luma[0], 99);

    // Given an argument, it fails with -2 and leaves the list as it was.
    EXPECT_EQ(AddFrameHook(list, {HOOK_NO_CONFIGURE, "5"}), -2);
    EXPECT_EQ(logged.back().second,
              std::string("Failed to find Configure entrypoint in ") + HOOK_NO_CONFIGURE);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(FrameHookTest, FailuresReturnTheirCodesAndLogWhy)
{
    // An empty argument list fails with -2 but logs nothing.
    EXPECT_EQ(AddFrameHook(list, {}), -2);
    EXPECT_TRUE(logged.empty()) << "no arguments is not logged";

    EXPECT_EQ(AddFrameHook(list, {HOOK_NO_PROCESS}), -2);
    EXPECT_EQ(logged.back(), std::pair(LogLevel::Error, std::string("Failed to find Process entrypoint in ") +
                                                            HOOK_NO_PROCESS));

    // A Configure that fails gives -22.
    EXPECT_EQ(AddFrameHook(list, {HOOK_FAILING_CONFIGURE, "1"}), -22);
    EXPECT_EQ(logged.back(),
              std::pair(LogLevel::Error, std::string("Failed to Configure ") + HOOK_FAILING_CONFIGURE));

    test::TempFolder folder;
    const std::string missing = folder.File("missing_hook.so");
    // A file that cannot be loaded gives -1, and the log names it.
    EXPECT_EQ(AddFrameHook(list, {missing}, folder.Path()), -1);
    EXPECT_NE(logged.back().second.find("missing_hook.so"), std::string::npos) << logged.back().second;

    test::WriteTextFile(folder.File("text_hook.so"), "not a shared object");
    logged.clear();
    EXPECT_EQ(AddFrameHook(list, {folder.File("text_hook.so")}, folder.Path()), -1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].second.find("text_hook.so"), std::string::npos) << logged[0].second;
    // A file that passes the folder checks but is no shared object logs one line, with the
    // loader's reason and no refusal.
    EXPECT_EQ(logged[0].second.find("refused"), std::string::npos) << "the loader's own reason";
    EXPECT_TRUE(list.empty());
}

TEST_F(FrameHookTest, PlugInsLoadOnlyByAbsolutePathFromThePlugInFolder)
{
    namespace fs = std::filesystem;
    // A plug-in folder of its own, with a working plug-in in it and one beside it.
    test::TempFolder root;
    // Plain files and links inside and outside the folder, links to folders, and a link to the
    // folder itself.
    const std::string plugins = root.File("plugins");
    fs::create_directories(plugins + "/sub");
    fs::create_directories(root.File("elsewhere"));
    fs::copy_file(HOOK_NO_CONFIGURE, plugins + "/hook.so");
    fs::copy_file(HOOK_NO_CONFIGURE, plugins + "/sub/hook.so");
    fs::copy_file(HOOK_NO_CONFIGURE, root.File("outside.so"));
    fs::create_symlink(root.File("outside.so"), plugins + "/link-out.so");
    fs::create_symlink(plugins + "/hook.so", plugins + "/link-in.so");
    fs::create_symlink(plugins + "/hook.so", root.File("elsewhere/link-into.so"));
    fs::create_directory_symlink(root.File("elsewhere"), plugins + "/folder-out");
    fs::create_directory_symlink(plugins, root.File("plugins-link"));

    // Every refusal ends with this note naming the folder.
    const std::string folderNote = " (plug-ins load by absolute path from " + plugins + " only)";
    // Any ".." is refused, even one leading back inside, while "." is accepted. A path's folders
    // must resolve inside, so a link to the folder is accepted and one through a linked folder is
    // not. A linked file must also end inside, and a refusal for a link names its resolved target.
    const struct
    {
        std::string Given;
        std::string Refusal; // empty: loads
    } cases[] = {
        {plugins + "/hook.so", ""},
        {plugins + "/sub/hook.so", ""},
        {plugins + "/link-in.so", ""},
        {plugins + "/./hook.so", ""},
        {root.File("plugins-link/hook.so"), ""},
        {"hook.so", "not an absolute path"},
        {"plugins/hook.so", "not an absolute path"},
        {"libc.so.6", "not an absolute path"},
        {root.File("outside.so"), "outside the plug-in folder"},
        {plugins + "/../outside.so", "its path contains \"..\""},
        {plugins + "/sub/../hook.so", "its path contains \"..\""},
        {plugins + "/link-out.so",
         "it leads outside the plug-in folder, to " + fs::canonical(root.File("outside.so")).string()},
        {plugins + "/folder-out/link-into.so", "outside the plug-in folder"},
        {root.File("elsewhere/link-into.so"), "outside the plug-in folder"},
        {plugins + "/missing.so", "no such file"},
        {plugins + "/sub", "not a regular file"},
    };
    for (const auto& c : cases) {
        logged.clear();
        const int added = AddFrameHook(list, {c.Given}, plugins);
        if (c.Refusal.empty()) {
            EXPECT_EQ(added, 0) << c.Given;
            EXPECT_TRUE(logged.empty()) << c.Given << ": " << logged.front().second;
            continue;
        }
        EXPECT_EQ(added, -1) << c.Given;
        ASSERT_EQ(logged.size(), 1u) << c.Given;
        EXPECT_EQ(logged[0], std::pair(LogLevel::Error, "Frame-hook plug-in \"" + c.Given +
                                                            "\" refused: " + c.Refusal + folderNote));
    }
    // Five of the cases loaded.
    EXPECT_EQ(list.size(), 5u);

    // The program's own folder is the one beside the executable, where the test plug-ins are built.
    EXPECT_EQ(fs::path(HOOK_NO_CONFIGURE).parent_path().string() + "/", ProgramPluginFolder());
    EXPECT_EQ(AddFrameHook(list, {HOOK_NO_CONFIGURE}), 0);
    // Without a folder argument the program's own folder is used, so the temporary one counts as
    // outside.
    EXPECT_EQ(AddFrameHook(list, {plugins + "/hook.so"}), -1);
    EXPECT_NE(logged.back().second.find("refused: outside the plug-in folder"), std::string::npos);
}

} // namespace
} // namespace varno
