// The run's text: what people read on a terminal, and what a pipe or a log gets, one line per file.
#include "app/progress_line.h"
#include "app/run_report.h"
#include "jobs/run_events.h"

#include <filesystem>
#include <ostream>

namespace varno {

namespace {

constexpr const char* kProgram = "varno-convert: ";
constexpr int kDefaultColumns = 80;

class TextReport : public RunReport
{
public:
    TextReport(std::ostream& out, std::ostream& err, const ConsoleOptions& console)
        : out_(out), err_(err), live_(console.LiveProgress), columns_(console.Columns)
    {
    }

    void RunStarted(const RunFacts&) override {}
    void JobStarted(const JobFacts&) override {}

    void JobProgress(const JobFacts& job, const ProgressInfo& info, std::int64_t elapsed) override
    {
        if (!live_)
            return;
        const std::string name = std::to_string(job.Number) + "/" + std::to_string(job.Files) + " " +
                                 std::filesystem::path(job.Source).filename().string();
        Show(ProgressBar(name, info, elapsed, columns_ ? columns_() : kDefaultColumns), false);
    }

    void JobEnded(const JobFacts& job, JobStatus status, const std::string& message,
                  std::int64_t elapsed) override
    {
        if (job.Output.empty()) { // never set up: said before the run, as the command line is read
            err_ << kProgram << message << "\n";
            return;
        }
        switch (status) {
        case JobStatus::Done:
            Show(Label(job) + "  100%  done in " + ClockText(elapsed) + "  -> " + job.Output, true);
            break;
        case JobStatus::Failed:
            Show(Label(job) + "  failed after " + ClockText(elapsed), true);
            err_ << kProgram << message << "\n";
            break;
        default: // stopped, or not started before the stop
            Show(Label(job) + "  stopped", true);
            break;
        }
    }

    void Stopping() override { err_ << (live_ ? "\n" : "") << kProgram << "stopping\n"; }

    void RunEnded(const RunTotals& totals) override
    {
        out_ << (totals.Interrupted ? "Stopped: " : "") << totals.Done << " of " << totals.Files
             << (totals.Files == 1 ? " file" : " files") << " converted.\n";
    }

private:
    static std::string Label(const JobFacts& job)
    {
        // Counted over every file given, as the summary counts them, also when some could not start.
        // Appended piece by piece: the optimiser warns falsely about a chain of temporaries here.
        std::string label = "[";
        label += std::to_string(job.Number);
        label += "/";
        label += std::to_string(job.Files);
        label += "] ";
        label += std::filesystem::path(job.Source).filename().string();
        return label;
    }

    // A live line is rewritten in place; a final one ends with a line break.
    void Show(const std::string& line, bool final)
    {
        if (live_) {
            const std::size_t width = line.size();
            out_ << "\r" << line << std::string(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
            shownWidth_ = final ? 0 : width;
        } else {
            out_ << line;
        }
        out_ << (final ? "\n" : "") << std::flush;
    }

    std::ostream& out_;
    std::ostream& err_;
    bool live_;
    std::function<int()> columns_;
    std::size_t shownWidth_ = 0;
};

} // namespace

std::unique_ptr<RunReport> MakeTextReport(std::ostream& out, std::ostream& err, const ConsoleOptions& console)
{
    return std::make_unique<TextReport>(out, err, console);
}

} // namespace varno
