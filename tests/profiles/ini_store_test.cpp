/*
 * Exercises IniFile, the store behind both the profiles and the user's settings, against real
 * files in a temporary folder. A read takes a section, a key and a default, and returns the
 * default whenever the file, section, key or a parsable value is missing. A write returns whether
 * it succeeded. The tests pin down case-insensitive names and edits that keep every other byte of
 * the file. They also cover refusal of values that would add lines, failure without blocking on
 * odd paths, and an old file left whole when a write is interrupted.
 */
#include "profiles/ini_file.h"
#include "support/temp_folder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varno {
namespace {

using test::ReadTextFile;
using test::TempFolder;
using test::WriteTextFile;

TEST(IniStore, NamesMatchWithoutRegardToCase)
{
    TempFolder folder;
    IniFile ini(folder.File("settings.ini"));
    ASSERT_TRUE(ini.WriteString("settings", "snapOutPutDir", "/home/a/snaps"));
    ASSERT_TRUE(ini.WriteInteger("SETTINGS", "priority", 3));

    // Both lookups use spellings different from the writes and still find the values.
    EXPECT_EQ(ini.ReadString("Settings", "SnapOutPutDir", "-"), "/home/a/snaps");
    EXPECT_EQ(ini.ReadInteger("settings", "Priority", 1), 3);

    // A second write under the other spelling replaces the value instead of adding a key.
    ASSERT_TRUE(ini.WriteString("settings", "SNAPOUTPUTDIR", "/x"));
    // The first spelling of the section and of the key is kept, and keys stay in the order they
    // were added.
    EXPECT_EQ(ReadTextFile(ini.Path()), "[settings]\nsnapOutPutDir=/x\npriority=3\n");
}

TEST(IniStore, MissingFileSectionKeyAndBadValuesReadAsDefaults)
{
    TempFolder folder;
    IniFile missing(folder.File("none.ini"));
    EXPECT_EQ(missing.ReadString("settings", "OutPutDir", "dflt"), "dflt");
    EXPECT_EQ(missing.ReadInteger("settings", "volume", 7), 7);
    EXPECT_FALSE(std::filesystem::exists(missing.Path())) << "reading must not create the file";

    IniFile ini(folder.File("s.ini"));
    WriteTextFile(ini.Path(),
                  "[settings]\nvolume=loud\nmute=1\nsnapBmp=0\njpgCmp= 42 \nempty=\n[other]\nx=1\n");
    // A value that is not a number gives the default, while spaces around a number are ignored.
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 64), 64);
    EXPECT_EQ(ini.ReadInteger("settings", "jpgCmp", 30), 42);
    EXPECT_TRUE(ini.ReadBool("settings", "mute", false));
    EXPECT_FALSE(ini.ReadBool("settings", "snapBmp", true));
    EXPECT_TRUE(ini.ReadBool("settings", "missing", true));
    // An empty value counts as found and is returned as is.
    EXPECT_EQ(ini.ReadString("settings", "empty", "d"), "");
    EXPECT_EQ(ini.ReadString("nosection", "x", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("settings", "x", 5), 5) << "keys belong to their own section";
}

TEST(IniStore, BooleansAreWrittenAsOneAndZero)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    ini.WriteBool("lstformat", "0", true);
    ini.WriteBool("lstformat", "1", false);
    EXPECT_EQ(ReadTextFile(ini.Path()), "[lstformat]\n0=1\n1=0\n");
}

TEST(IniStore, WritesKeepEverythingElseOfTheFile)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    const std::string original =
        "; comment\r\n[settings]\r\nOutPutDir=/v\r\nnot a key line\r\n\r\n[formatInfo2]\r\n"
        "paraZoom=lbox\r\n";
    WriteTextFile(ini.Path(), original);

    // volume is new, so it goes after the last line of settings and before the blank line.
    // paraZoom already exists and changes in place. formatInfo3 is a new section appended at the
    // end.
    ini.WriteString("settings", "volume", "64");
    ini.WriteString("formatInfo2", "paraZoom", "pan");
    ini.WriteString("formatInfo3", "iVolume", "3");

    // New lines take the file's CRLF endings, and the comment and the line without an equals sign
    // survive.
    EXPECT_EQ(ReadTextFile(ini.Path()),
              "; comment\r\n[settings]\r\nOutPutDir=/v\r\nnot a key line\r\nvolume=64\r\n"
              "\r\n[formatInfo2]\r\nparaZoom=pan\r\n[formatInfo3]\r\niVolume=3\r\n");
}

TEST(IniStore, CorruptBinaryAndDuplicatedContentReadsSafelyAndIsNeverTruncated)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    static const char kBinary[] = "\x7f"
                                  "ELF\x02\x01\x01\0\0\0[settings\x00\xff\xfe=]]\n=novalue\n[settings]\n"
                                  "volume=12\nvolume=99\n[SETTINGS]\nvolume=55\nmute=1\n\xff\xd8\xff\xe0";
    const std::string binary(kBinary, sizeof kBinary - 1);
    WriteTextFile(ini.Path(), binary);

    // Of volume=12 and volume=99, the read gives 12. mute appears only under the later SETTINGS
    // header, which matches case-insensitively yet is not consulted, so mute falls back to 0.
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 12) << "the first section and key win";
    EXPECT_EQ(ini.ReadInteger("settings", "mute", 0), 0) << "a repeated section is shadowed";
    EXPECT_EQ(ini.ReadString("", "", "d"), "d");
    EXPECT_EQ(ReadTextFile(ini.Path()), binary) << "reads leave the file as it was";

    ASSERT_TRUE(ini.WriteInteger("settings", "volume", 13));
    std::string after = ReadTextFile(ini.Path());
    std::string expected = binary;
    // Only the nine characters of volume=12 are swapped for the new line, so every byte around
    // them must come back unchanged.
    expected.replace(expected.find("volume=12"), 9, "volume=13");
    EXPECT_EQ(after, expected) << "a write changes only its own line";
}

TEST(IniStore, ValuesThatWouldBreakTheFileAreRefused)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    ini.WriteString("settings", "OutPutDir", "/home/a");
    // Each refused write would add a line, end a section header early, or split a key from its
    // value.
    EXPECT_FALSE(ini.WriteString("settings", "OutPutDir", "/home/a\n[settings]\nFormatCode=5"));
    EXPECT_FALSE(ini.WriteString("bad]name", "k", "v"));
    EXPECT_FALSE(ini.WriteString("settings", "k=v", "v"));
    // The refusal leaves the earlier value and creates no key from the injected text.
    EXPECT_EQ(ini.ReadString("settings", "OutPutDir", ""), "/home/a");
    EXPECT_EQ(ini.ReadString("settings", "FormatCode", "none"), "none");
}

TEST(IniStore, UnwritableFileFailsSilentlyAndReadsKeepWorking)
{
    TempFolder folder;
    // A read-only file: writes are refused, also for a privileged user, and the file stays as it was.
    IniFile readOnly(folder.File("ro.ini"));
    WriteTextFile(readOnly.Path(), "[settings]\nvolume=10\n");
    std::filesystem::permissions(readOnly.Path(), std::filesystem::perms::owner_read);
    EXPECT_FALSE(readOnly.WriteInteger("settings", "volume", 99));
    EXPECT_EQ(readOnly.ReadInteger("settings", "volume", 0), 10);

    // A file that cannot exist (its folder is a regular file): writes fail, reads give defaults.
    WriteTextFile(folder.File("plain"), "x");
    IniFile impossible(folder.File("plain/settings.ini"), true);
    EXPECT_FALSE(impossible.WriteInteger("settings", "volume", 99));
    EXPECT_EQ(impossible.ReadInteger("settings", "volume", 64), 64);

    // A folder where the file should be.
    std::filesystem::create_directory(folder.File("dir.ini"));
    EXPECT_FALSE(IniFile(folder.File("dir.ini")).WriteString("a", "b", "c"));
}

TEST(IniStore, PipesAndDevicesInTheFilesPlaceReadAsDefaultsWithoutWaiting)
{
    TempFolder folder;
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(folder.File("fifo.ini").c_str(), 0644), 0);
    IniFile fifo(folder.File("fifo.ini"));
    EXPECT_EQ(fifo.ReadInteger("settings", "volume", 64), 64);
    EXPECT_FALSE(fifo.WriteInteger("settings", "volume", 1));
    // /dev/zero never reaches end of file, so a reader that read to the end would not return.
    EXPECT_EQ(IniFile("/dev/zero").ReadString("settings", "x", "d"), "d");
}

TEST(IniStore, NewFilesFollowTheUmask)
{
    TempFolder folder;
    // The umask is process-wide, so it is set only around the write and restored before the check.
    mode_t saved = ::umask(077);
    IniFile ini(folder.File("private.ini"));
    ini.WriteString("settings", "mute", "1");
    ::umask(saved);
    // With 077 masked out, only owner read and write can remain.
    EXPECT_EQ(std::filesystem::status(ini.Path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(IniStore, MissingFoldersAreCreatedOnFirstWrite)
{
    TempFolder folder;
    IniFile ini(folder.File("config/varno/settings.ini"));
    EXPECT_TRUE(ini.WriteString("settings", "skinIndex", "2"));
    // The intermediate config and varno folders did not exist before the write.
    EXPECT_EQ(ini.ReadInteger("settings", "skinIndex", 0), 2);
}

// The process writing the settings dies while the new content is half on disk (its file-size limit
// is hit midway): the old file must still be complete.
TEST(IniStore, InterruptedWriteLeavesTheOldFileIntact)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    std::string original = "[settings]\nOutPutDir=/home/a/videos\nvolume=64\n";
    WriteTextFile(ini.Path(), original);

    // The write runs in a child so the process that gets killed is not the test runner.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 512 bytes is far above the 46-byte original and far below the 100000-byte value, so only
        // the new content hits the limit.
        rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the child in the
        // middle of the write.
        ini.WriteString("settings", "Description", std::string(100000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean the limit never triggered and the check below proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not interrupted";

    // The parent still sees the original bytes, so the partial output never took the file's place.
    EXPECT_EQ(ReadTextFile(ini.Path()), original);
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 64);
    // And the next write still works.
    EXPECT_TRUE(ini.WriteInteger("settings", "volume", 65));
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 65);
}

TEST(IniStore, ReplacingKeepsPermissionsAndFollowsSymbolicLinks)
{
    TempFolder folder;
    std::string real = folder.File("real.ini");
    WriteTextFile(real, "[settings]\n");
    std::filesystem::permissions(real,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real, folder.File("link.ini"));

    ASSERT_TRUE(IniFile(folder.File("link.ini")).WriteString("settings", "mute", "1"));
    // The link is still a link, so the new content lands in its target instead of a plain file
    // replacing the link.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.ini")));
    EXPECT_EQ(ReadTextFile(real), "[settings]\nmute=1\n");
    // 0600 was set before the write and survives the replacement.
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
} // namespace varno
