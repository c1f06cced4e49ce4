// A run of real jobs for the tests: a settings file in a fresh folder, the shipped format-parameter file, a
// conversion component with its events handed to the test's thread, and source files made on demand.
#pragma once

#include "convert/convert_component.h"
#include "devices/recording_prompter.h"
#include "fixtures/media_writer.h"
#include "jobs/run_setup.h"
#include "support/temp_folder.h"

#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace varno::test {

class JobRunTest : public ::testing::Test
{
protected:
    JobRunTest();
    ~JobRunTest() override;

    // The errors and warnings the engine and the libraries logged, one per line.
    std::string LoggedProblems() const;

    // A source of `seconds` with 176 x 144 MPEG-4 pictures at 25 fps (unless `withVideo` is off) and a
    // stereo 44.1 kHz MP2 tone, written once under `name` in the test's folder.
    std::string Source(const std::string& name, double seconds = 1.0, bool withVideo = true);

    // A record for a job converting `source`, as adding the file makes it.
    JobRecord& AddJob(const std::string& source, bool checked = true);
    std::vector<JobRow> Rows();
    // The run's tasks for the listed jobs with `options`, added to the component as Start adds them.
    RunPlan AddTasks(const RunOptions& options);

    // Starts the component's tasks as many at once as the settings say, as the main window does, and
    // serves their events on this thread until the run is over.
    void RunAndWait();
    std::vector<TerminateInfo> Ends() const { return ends; }

    // Stores the default positions of profile `code` of `formatFile` as the user's choices ("Default").
    void StoreDefaultChoices(int code, const std::string& formatFile = "varnozuneformat.ini");
    // The profile `code` of `formatFile` with the choices stored in the test's settings.
    RunOptions Options(int code, const std::string& formatFile = "varnozuneformat.ini") const;

    TempFolder folder;
    IniFile settings{folder.File("settings.ini")};
    std::string outputFolder = folder.File("out");
    RecordingPrompter prompter;
    ConvertComponent component;
    std::deque<JobRecord> records; // stable addresses for the rows
    std::vector<bool> checks;
    std::vector<TerminateInfo> ends;

private:
    mutable std::mutex logLock_;
    std::string problems_;
};

// Track fields of the output by the independent reader, as numbers.
// A shipped format-parameter file ("varnozuneformat.ini", ...) with the profile files' sections behind it.
IniFile ShippedFormatFile(const std::string& formatFile);

int Number(const std::string& text);
double Seconds(const std::string& text);

} // namespace varno::test
