// The after-run actions: once, after the last job; shutting down through the service manager's command.
#include "devices/system_shutdown.h"
#include "job_run_fixture.h"
#include "jobs/after_run.h"
#include "jobs/run_events.h"

#include <filesystem>

namespace varno::test {
namespace {

// Records the shutdown in the shared log and reports success. The log is held by reference, so it
// must outlive this object.
class LoggingShutdown : public ShutdownAction
{
public:
    explicit LoggingShutdown(std::vector<std::string>& log) : log_(log) {}
    bool ShutDown() override
    {
        log_.push_back("shut down");
        return true;
    }

private:
    std::vector<std::string>& log_;
};

TEST_F(JobRunTest, TwoCheckedJobsRunTheAfterRunActionsOnceAfterTheSecond)
{
    StoreDefaultChoices(0);
    AddJob(Source("one.avi"));
    AddJob(Source("two.avi"));
    RunPlan plan = AddTasks(Options(0));

    std::vector<std::string> log;
    LoggingShutdown shutdown(log);
    const AfterRunChoices choices{true, true};
    // As the window does it: the run's end is handled on the main thread.
    const auto ended = [&](const TerminateInfo& info) {
        ends.push_back(info);
        switch (ClassifyTaskEnd(info, plan.TaskRows.size(), ends.size())) {
        case TaskEnd::RunOver:
            log.push_back("run over");
            break;
        case TaskEnd::LastJobFinished:
            log.push_back("job " + std::to_string(info.TaskIndex));
            // The actions run only on the last job's end, after that job is logged and before the
            // run-over end.
            RunAfterRunActions(
                choices, [&] { log.push_back("open folder"); }, shutdown);
            break;
        case TaskEnd::JobFinished:
            log.push_back("job " + std::to_string(info.TaskIndex));
            break;
        case TaskEnd::JobNotFinished:
            log.push_back("job not finished");
            break;
        }
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        ended(info);
    };
    RunAndWait();
    // Two jobs give one round of actions: the open-folder and shutdown entries each appear once,
    // between the second job and the end of the run.
    EXPECT_EQ(log, (std::vector<std::string>{"job 0", "job 1", "open folder", "shut down", "run over"}));
}

TEST(AfterRunActions, EachRunsOnlyWhenItsBoxIsChecked)
{
    std::vector<std::string> log;
    LoggingShutdown shutdown(log);
    auto open = [&] {
        log.push_back("open folder");
    };
    // The first choice is the open-folder box and the second is the shutdown box.
    RunAfterRunActions({false, false}, open, shutdown);
    EXPECT_TRUE(log.empty());
    RunAfterRunActions({false, true}, open, shutdown);
    EXPECT_EQ(log, std::vector<std::string>{"shut down"});
    // Cleared so that the next check sees only its own entry.
    log.clear();
    RunAfterRunActions({true, false}, open, shutdown);
    EXPECT_EQ(log, std::vector<std::string>{"open folder"});
}

// The real action, with a stand-in for the service manager that writes down how it was called.
TEST(SystemShutdownAction, AsksTheServiceManagerToPowerOff)
{
    TempFolder folder;
    const std::string called = folder.File("called");
    const std::string manager = folder.File("service-manager");
    // The script writes the arguments it receives into the file, so the file shows the command the
    // action sent.
    WriteTextFile(manager, "#!/bin/sh\necho \"$@\" > '" + called + "'\n");
    // owner_all includes the execute permission, which running the script needs.
    std::filesystem::permissions(manager, std::filesystem::perms::owner_all);
    EXPECT_TRUE(SystemShutdown(manager).ShutDown());
    // echo adds a newline after the single argument, poweroff.
    EXPECT_EQ(ReadTextFile(called), "poweroff\n");

    const std::string refusing = folder.File("refusing");
    WriteTextFile(refusing, "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions(refusing, std::filesystem::perms::owner_all);
    // A non-zero exit and a path that does not exist both report failure.
    EXPECT_FALSE(SystemShutdown(refusing).ShutDown());
    EXPECT_FALSE(SystemShutdown(folder.File("missing")).ShutDown());
}

} // namespace
} // namespace varno::test
