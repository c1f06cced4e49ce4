// varno-convert for scripts: --json gives the run and the probe as JSON lines that a JSON reader takes,
// with the exit statuses of the text; on a terminal the progress is a bar redrawn in place, while a pipe
// gets the same lines per file as ever.
#include "app/convert_cli.h"
#include "fixtures/media_writer.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Every line of `text` read as a JSON object; a line that is not one fails the test.
std::vector<QJsonObject> JsonLines(const std::string& text)
{
    std::vector<QJsonObject> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        EXPECT_TRUE(document.isObject()) << line;
        objects.push_back(document.object());
    }
    EXPECT_TRUE(text.ends_with("\n")) << "every line ends";
    return objects;
}

std::string Field(const QJsonObject& object, const char* key)
{
    return object.value(key).toString().toStdString();
}

// Raises SIGINT the first time a progress line is written, as Ctrl-C would mid-run.
class InterruptOnProgress : public std::stringbuf
{
protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        const std::string piece(text, static_cast<std::size_t>(count));
        if (!raised_ && piece.find("\"progress\"") != std::string::npos) {
            raised_ = true;
            std::raise(SIGINT);
        }
        return std::stringbuf::xsputn(text, count);
    }

private:
    bool raised_ = false;
};

// A folder that stands for the executable's, with the Zune edition's format-parameter file and a settings
// file that sends the outputs to the test's folder.
class ConvertJsonTest : public ::testing::Test
{
protected:
    ConvertJsonTest()
    {
        fs::create_directories(folder.File("bin"));
        fs::copy_file(DataFile("varnozuneformat.ini"), folder.File("bin/varnozuneformat.ini"));
        WriteTextFile(folder.File("bin/varnozunevideoconverter.ini"),
                      "[settings]\nOutPutDir=" + outputFolder + "\nFormatCode=0\n");
    }

    // `seconds` of 320 x 240 MPEG-4 pictures at 25 fps and a stereo MP2 tone in English, in Matroska.
    std::string Clip(const std::string& name, double seconds)
    {
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Width = 320;
        recipe.Video->Height = 240;
        recipe.Video->Seconds = seconds;
        AudioTrack audio;
        audio.Seconds = seconds;
        audio.Metadata = {{"language", "eng"}};
        recipe.Audio = {audio};
        recipe.Metadata = {{"title", "Test card"}};
        const std::string path = folder.File(name);
        WriteMediaFile(path, recipe);
        return path;
    }

    struct Run
    {
        int status;
        std::string out;
        std::string err;
    };

    Run Convert(std::vector<std::string> args, std::stringbuf* shown = nullptr)
    {
        args.insert(args.begin(), {"--edition", "zune"});
        std::stringbuf text;
        std::ostream out(shown ? shown : &text);
        std::ostringstream err;
        const int status = RunConvertCommand(args, folder.File("bin"), out, err, ConsoleOptions{});
        return {status, (shown ? shown : &text)->str(), err.str()};
    }

    TempFolder folder;
    std::string outputFolder = folder.File("out");
};

// A good file and one that is no media file: every line an object, in the order of the run, progress at
// most twice a second, the failure with its reason, and status 1 as in the text.
TEST_F(ConvertJsonTest, ARunIsToldInJsonLines)
{
    const std::string clip = Clip("clip.mkv", 20.0);
    const std::string notes = folder.File("notes.avi");
    WriteTextFile(notes, "not a video at all, just a few words in a file with a video name\n");
    // Profile 1 encodes H.264: slow enough for several progress lines.
    const Run run = Convert({"--json", "--profile", "1", clip, notes});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "varno-convert: " + notes + ": Invalid data found when processing input\n");
    const std::vector<QJsonObject> lines = JsonLines(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;

    const QJsonObject& start = lines.front();
    EXPECT_EQ(Field(start, "event"), "run-start");
    EXPECT_EQ(Field(start, "edition"), "zune");
    EXPECT_EQ(start["profile"].toInt(-1), 1);
    EXPECT_FALSE(Field(start, "profile_name").empty());
    EXPECT_EQ(start["files"].toInt(), 2);
    EXPECT_TRUE(std::regex_match(Field(start, "version"), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));

    // The file that cannot be read ends before anything converts, without a start or an output.
    const QJsonObject& refused = lines[1];
    EXPECT_EQ(Field(refused, "event"), "job-end");
    EXPECT_EQ(refused["job"].toInt(), 2);
    EXPECT_EQ(Field(refused, "status"), "failed");
    EXPECT_EQ(Field(refused, "source"), notes);
    EXPECT_EQ(Field(refused, "message"), notes + ": Invalid data found when processing input");
    EXPECT_FALSE(refused.contains("output"));

    const std::string output = outputFolder + "/clip_(new).mp4";
    const QJsonObject& jobStart = lines[2];
    EXPECT_EQ(Field(jobStart, "event"), "job-start");
    EXPECT_EQ(jobStart["job"].toInt(), 1);
    EXPECT_EQ(Field(jobStart, "source"), clip);
    EXPECT_EQ(Field(jobStart, "output"), output);

    const std::vector<QJsonObject> progress(lines.begin() + 3, lines.end() - 2);
    ASSERT_GE(progress.size(), 2u) << run.out;
    double lastElapsed = -1;
    int lastPercent = 0;
    int timed = 0;
    for (const QJsonObject& line : progress) {
        ASSERT_EQ(Field(line, "event"), "progress") << run.out;
        EXPECT_EQ(line["job"].toInt(), 1);
        const double elapsed = line["elapsed"].toDouble();
        if (lastElapsed >= 0) {
            EXPECT_GE(elapsed - lastElapsed, 0.499) << "twice a second at most";
        }
        lastElapsed = elapsed;
        const int percent = line["percent"].toInt(-1);
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        lastPercent = std::max(lastPercent, percent);
        // Before the first output time is known there is no speed and no time left yet.
        if (line.contains("speed")) {
            EXPECT_GT(line["speed"].toDouble(), 0.0) << "x real time";
            EXPECT_GE(line["seconds_left"].toDouble(-1), 0.0);
            ++timed;
        }
        EXPECT_GE(line["size"].toDouble(-1), 0.0);
    }
    EXPECT_GT(lastPercent, 0);
    EXPECT_GT(timed, 0);

    const QJsonObject& done = lines[lines.size() - 2];
    EXPECT_EQ(Field(done, "event"), "job-end");
    EXPECT_EQ(done["job"].toInt(), 1);
    EXPECT_EQ(Field(done, "status"), "done");
    EXPECT_EQ(Field(done, "output"), output);
    EXPECT_FALSE(done.contains("message"));
    EXPECT_GE(done["seconds"].toDouble(), lastElapsed);
    EXPECT_TRUE(fs::exists(output));

    const QJsonObject& end = lines.back();
    EXPECT_EQ(Field(end, "event"), "run-end");
    EXPECT_EQ(end["files"].toInt(), 2);
    EXPECT_EQ(end["done"].toInt(), 1);
    EXPECT_EQ(end["failed"].toInt(), 1);
    EXPECT_EQ(end["stopped"].toInt(), 0);
    EXPECT_EQ(end["skipped"].toInt(), 0);
    EXPECT_FALSE(end["interrupted"].toBool());
    EXPECT_EQ(end["exit_status"].toInt(), 1);
    EXPECT_GE(end["seconds"].toDouble(), done["seconds"].toDouble());
}

// The statuses are the text's; a command line that is refused says so on standard error only.
TEST_F(ConvertJsonTest, ExitStatusesAreThoseOfTheText)
{
    const std::string clip = Clip("short.mkv", 0.4);
    struct Case
    {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{clip}, 0},
        {{folder.File("missing.avi")}, 1},
        {{"--size", "321x240", clip}, 2},
        {{"--start", "5", clip}, 2},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(Convert(c.args).status, c.status) << name;
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--json");
        const Run run = Convert(args);
        EXPECT_EQ(run.status, c.status) << name;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << name;
            EXPECT_FALSE(run.err.empty()) << name;
        } else {
            const std::vector<QJsonObject> lines = JsonLines(run.out);
            ASSERT_FALSE(lines.empty()) << name;
            EXPECT_EQ(lines.back()["exit_status"].toInt(-1), c.status) << name;
        }
    }
}

// Ctrl-C: the job converting is stopped with what it wrote kept, the one after it never starts, and the
// status is 130 as in the text.
TEST_F(ConvertJsonTest, AStoppedRunTellsTheStoppedAndTheSkippedJobs)
{
    const std::string first = Clip("first.mkv", 30.0);
    const std::string second = Clip("second.mkv", 1.0);
    InterruptOnProgress shown;
    const Run run = Convert({"--json", "--profile", "1", first, second}, &shown);
    EXPECT_EQ(run.status, 130) << run.out << run.err;
    EXPECT_NE(run.err.find("varno-convert: stopping\n"), std::string::npos) << run.err;
    const std::vector<QJsonObject> lines = JsonLines(run.out);
    std::vector<std::string> ends;
    for (const QJsonObject& line : lines) {
        if (Field(line, "event") == "job-end")
            ends.push_back(std::to_string(line["job"].toInt()) + " " + Field(line, "status"));
        if (Field(line, "event") == "job-start") {
            EXPECT_EQ(line["job"].toInt(), 1) << "nothing starts after the stop";
        }
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"1 stopped", "2 skipped"})) << run.out;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back()["interrupted"].toBool());
    EXPECT_EQ(lines.back()["stopped"].toInt(), 1);
    EXPECT_EQ(lines.back()["skipped"].toInt(), 1);
    EXPECT_EQ(lines.back()["exit_status"].toInt(), 130);
    EXPECT_TRUE(fs::exists(outputFolder + "/first_(new).mp4"));
    EXPECT_FALSE(fs::exists(outputFolder + "/second_(new).mp4"));
}

TEST_F(ConvertJsonTest, TheProbeOfEachFileIsOneObject)
{
    const std::string clip = Clip("clip.mkv", 2.0);
    const std::string subtitles = folder.File("words.srt");
    WriteTextFile(subtitles, "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    const std::string missing = folder.File("missing.avi");
    const Run run = Convert({"--probe", "--json", clip, missing, subtitles});
    EXPECT_EQ(run.status, 1) << "a file that does not open, as in the text";
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    const std::vector<QJsonObject> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;

    const QJsonObject& film = lines[0];
    EXPECT_EQ(Field(film, "file"), clip);
    EXPECT_EQ(Field(film, "container"), "matroska,webm");
    EXPECT_NEAR(film["duration"].toDouble(), 2.0, 0.1);
    EXPECT_GT(film["bit_rate"].toInt(), 0);
    EXPECT_EQ(film["size"].toInteger(), static_cast<qint64>(fs::file_size(clip)));
    EXPECT_EQ(film["tags"].toObject()["title"].toString().toStdString(), "Test card");
    const QJsonArray streams = film["streams"].toArray();
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(Field(video, "kind"), "video");
    EXPECT_EQ(Field(video, "codec"), "mpeg4");
    EXPECT_EQ(video["width"].toInt(), 320);
    EXPECT_EQ(video["height"].toInt(), 240);
    EXPECT_DOUBLE_EQ(video["frame_rate"].toDouble(), 25.0);
    const QJsonObject audio = streams[1].toObject();
    EXPECT_EQ(Field(audio, "kind"), "audio");
    EXPECT_EQ(Field(audio, "codec"), "mp2");
    EXPECT_EQ(audio["sample_rate"].toInt(), 44100);
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_EQ(Field(audio, "language"), "eng");

    EXPECT_EQ(Field(lines[1], "file"), missing);
    EXPECT_NE(Field(lines[1], "error").find("No such file or directory"), std::string::npos);

    const QJsonArray words = lines[2]["streams"].toArray();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(Field(words[0].toObject(), "kind"), "subtitle");
    EXPECT_EQ(Field(words[0].toObject(), "subtitle_kind"), "text");

    EXPECT_EQ(Convert({"--json", "--list-profiles"}).status, 2) << "--json has nothing to say there";
}

// The real program, its standard output a terminal or a pipe.
class ConvertTerminalTest : public ConvertJsonTest
{
protected:
    static constexpr int kColumns = 72;

    ConvertTerminalTest()
    {
        // Linked beside the test's own settings and format files: the program finds them beside itself.
        for (const char* program : {"varno-convert", "varno-worker"}) {
            const fs::path built = fs::path(VARNO_CONVERT_PROGRAM).parent_path() / program;
            std::error_code error;
            fs::create_hard_link(built, folder.File(std::string("bin/") + program), error);
            if (error)
                fs::copy_file(built, folder.File(std::string("bin/") + program));
        }
    }

    // What the program writes to its standard output with `args`, and its exit status.
    std::pair<std::string, int> RunProgram(const std::vector<std::string>& args, bool terminal)
    {
        std::vector<std::string> command = {folder.File("bin/varno-convert"), "--edition", "zune"};
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string errors = folder.File("stderr.txt");

        int reader = -1;
        pid_t child = -1;
        if (terminal) {
            winsize size{};
            size.ws_col = kColumns;
            size.ws_row = 24;
            child = forkpty(&reader, nullptr, nullptr, &size);
        } else {
            int ends[2];
            if (pipe(ends) != 0)
                return {"pipe failed", -1};
            child = fork();
            if (child == 0)
                dup2(ends[1], STDOUT_FILENO);
            close(ends[1]);
            reader = ends[0];
        }
        if (child == 0) {
            const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        std::string shown;
        char buffer[4096];
        pollfd waiting{reader, POLLIN, 0};
        // A terminal's reader gets EIO, a pipe's an end of file, once the program is gone.
        while (poll(&waiting, 1, 120'000) > 0) {
            const ssize_t count = read(reader, buffer, sizeof buffer);
            if (count <= 0)
                break;
            shown.append(buffer, static_cast<std::size_t>(count));
        }
        close(reader);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0) { // still running after two minutes
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
};

TEST_F(ConvertTerminalTest, ATerminalGetsABarRedrawnInPlaceAndAPipeTheLinesPerFile)
{
    const std::string clip = Clip("clip.mkv", 10.0);
    auto [piped, pipedStatus] =
        RunProgram({"--profile", "1", "--output-dir", folder.File("piped"), clip}, false);
    EXPECT_EQ(pipedStatus, 0) << ReadTextFile(folder.File("stderr.txt"));
    const std::regex lines(R"(\[1/1\] clip\.mkv  100%  done in 0:00:\d\d  -> )" + folder.File("piped") +
                           R"(/clip_\(new\)\.mp4\n1 of 1 file converted\.\n)");
    EXPECT_TRUE(std::regex_match(piped, lines)) << piped;

    auto [drawn, drawnStatus] =
        RunProgram({"--profile", "1", "--output-dir", folder.File("drawn"), clip}, true);
    EXPECT_EQ(drawnStatus, 0) << ReadTextFile(folder.File("stderr.txt"));
    // The terminal ends each line with CR LF; every redraw starts with a CR.
    const std::string end = "1 of 1 file converted.\r\n";
    EXPECT_TRUE(drawn.ends_with(end)) << drawn;
    EXPECT_NE(drawn.find("\r[1/1] clip.mkv  100%  done in 0:00:"), std::string::npos) << drawn;
    const std::regex bar(R"(\[#*-*\] \d+ %(  \d+\.\dx)?(  \d:\d\d:\d\d left)?  1/1 clip\.mkv *)");
    int bars = 0;
    int timed = 0;
    std::istringstream redraws(drawn.substr(0, drawn.find("\r[1/1] clip.mkv  100%")));
    for (std::string redraw; std::getline(redraws, redraw, '\r');) {
        if (redraw.empty())
            continue;
        EXPECT_TRUE(std::regex_match(redraw, bar)) << redraw;
        EXPECT_LT(redraw.size(), static_cast<std::size_t>(kColumns)) << "never wraps: " << redraw;
        ++bars;
        timed += redraw.find(" left  ") != std::string::npos;
    }
    EXPECT_GE(bars, 2) << drawn;
    EXPECT_GE(timed, 1) << drawn;
}

} // namespace
} // namespace varno::test
