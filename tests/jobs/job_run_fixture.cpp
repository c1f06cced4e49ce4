/*
 * Fixture for end-to-end job runs: the constructor points the settings at an output folder,
 * collects every task end from the component and gathers logged errors and warnings. A test makes
 * sources with Source, lists jobs with AddJob, stores choices with StoreDefaultChoices, reads them
 * back through Options, builds tasks with AddTasks and then calls RunAndWait. Ends() and
 * LoggedProblems() then show the outcome. Records and checks stay parallel by index, and Rows
 * hands out pointers into records.
 */
#include "job_run_fixture.h"

#include "fixtures/media_fixtures.h"
#include "jobs/job_profile.h"
#include "media/logger.h"
#include "media/main_thread.h"
#include "profiles/extra_profiles.h"
#include "profiles/parameter_rules.h"
#include "profiles/settings_keys.h"

#include <filesystem>

namespace varno::test {

JobRunTest::JobRunTest()
{
    LoadMediaLibraries();
    // The output folder is stored before any task is built, so every run writes under the test's
    // own folder.
    settings.WriteString(settings::kSection, settings::kOutputDir, outputFolder);
    // Each end is appended, and RunAndWait stops once the last one carries kAllTasksDone.
    component.OnTerminate = [this](ConvertComponent&, const TerminateInfo& info) {
        ends.push_back(info);
    };
    // Log events are delivered on the thread that logs, so problems_ is guarded by logLock_.
    LoggerInstance().SetTriggerEventInMainThread(false);
    LoggerInstance().SetOnLog([this](const void*, std::uint32_t, LogLevel level, const std::string& text) {
        // Levels above Warning are dropped, so only warnings and more severe messages are kept.
        if (level > LogLevel::Warning)
            return;
        std::lock_guard<std::mutex> lock(logLock_);
        problems_ += text;
        // A newline is added where missing, so each message ends up on its own line.
        if (!text.ends_with('\n'))
            problems_ += '\n';
    });
}

JobRunTest::~JobRunTest()
{
    // The callback captures this, so it is cleared before the fixture goes away and the logger's
    // main-thread delivery is restored.
    LoggerInstance().SetOnLog({});
    LoggerInstance().SetTriggerEventInMainThread(true);
}

std::string JobRunTest::LoggedProblems() const
{
    std::lock_guard<std::mutex> lock(logLock_);
    return problems_;
}

std::string JobRunTest::Source(const std::string& name, double seconds, bool withVideo)
{
    const std::string path = folder.File(name);
    // A file that already exists is returned as it is, whatever `seconds` and `withVideo` ask for
    // this time.
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    MediaFileRecipe recipe;
    if (withVideo) {
        // Without video the recipe's Video stays empty, which gives an audio-only source.
        recipe.Video = VideoTrack{};
        recipe.Video->Seconds = seconds;
    }
    AudioTrack audio;
    audio.Seconds = seconds;
    recipe.Audio = {audio};
    WriteMediaFile(path, recipe);
    return path;
}

JobRecord& JobRunTest::AddJob(const std::string& source, bool checked)
{
    // records is a deque, so this emplace_back leaves earlier records where they are and the
    // pointers from Rows stay valid.
    JobRecord& record = records.emplace_back();
    record.SourceFile = source;
    checks.push_back(checked);
    return record;
}

std::vector<JobRow> JobRunTest::Rows()
{
    std::vector<JobRow> rows;
    for (std::size_t i = 0; i < records.size(); ++i)
        rows.push_back({checks[i], &records[i]});
    return rows;
}

RunPlan JobRunTest::AddTasks(const RunOptions& options)
{
    std::vector<JobRow> rows = Rows();
    return AddRunTasks(component, rows, options, settings, prompter);
}

void JobRunTest::RunAndWait()
{
    // Clearing first keeps the wait from ending on a previous run's final event.
    ends.clear();
    component.StartTask(StoredParallelTasks(settings));
    PumpMessagesUntil([this] { return !ends.empty() && ends.back().TaskIndex == kAllTasksDone; });
    // The finished tasks are cleared, so the next AddTasks starts from an empty component.
    component.ClearTasks();
}

IniFile ShippedFormatFile(const std::string& formatFile)
{
    // Only the exact name "varnozuneformat.ini" selects the Zune edition; any other file is read
    // as General.
    const Edition edition = formatFile == "varnozuneformat.ini" ? Edition::Zune : Edition::General;
    return FormatParameterFile(DataFile(formatFile), edition);
}

void JobRunTest::StoreDefaultChoices(int code, const std::string& formatFile)
{
    const IniFile format = ShippedFormatFile(formatFile);
    ParameterEditor editor(settings, format, prompter);
    editor.SetFormatCode(std::to_string(code));
    ParameterCombos combos;
    editor.Load(combos);
    // RestoreDefaults writes the profile's default positions into the test's settings, where
    // Options reads them later.
    editor.RestoreDefaults(combos);
    // Any prompt means restoring the defaults asked the user something, and the first prompt's
    // text is shown.
    ASSERT_TRUE(prompter.prompts.empty()) << prompter.prompts[0].Text;
}

RunOptions JobRunTest::Options(int code, const std::string& formatFile) const
{
    RunOptions options;
    options.Profile = ReadJobProfile(settings, ShippedFormatFile(formatFile), code);
    return options;
}

int Number(const std::string& text)
{
    // Empty text gives -1; other text goes to std::stoi, which throws when it does not start with
    // a number.
    return text.empty() ? -1 : std::stoi(text);
}

double Seconds(const std::string& text)
{
    return text.empty() ? -1.0 : std::stod(text);
}

} // namespace varno::test
