// The two passes of a task whose output aims at a size: the first only gathers the encoder's statistics,
// into a folder of its own that goes with the task, and the second spends the bit rate by them.
#pragma once

#include "convert/task_output.h"
#include "engine/transcode/transcoder.h"

#include <string>
#include <vector>

namespace varno {

// Whether any output of the task is to be encoded in two passes.
bool WantsTwoPasses(const std::vector<TaskOutput>& outputs);

// A private folder in the system's temporary folder for the statistics between the passes, removed with
// everything in it when this object goes (the task ended, failed or was stopped).
class PassFolder
{
public:
    PassFolder();
    ~PassFolder();
    PassFolder(const PassFolder&) = delete;
    PassFolder& operator=(const PassFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A task run elsewhere (a worker process) is given the folder its passes keep their statistics in: it is
// noted in the two-pass records, and read back there; empty when none was given.
void GivePassFolder(std::vector<TaskOutput>& outputs, const std::string& folder);
std::string GivenPassFolder(const std::vector<TaskOutput>& outputs);

// The outputs of pass 1 or 2 of `outputs` with their statistics in `folder`. Pass 1 writes nothing: its
// pictures go to a muxer that discards them, timed as the real container would time them, and its sound
// and subtitles are not converted at all.
std::vector<TaskOutput> PassOutputs(const std::vector<TaskOutput>& outputs, int pass,
                                    const std::string& folder);

// A report of pass 1 or 2 as a share of the whole task: the first pass fills the first half of the
// progress, the second the other half; only the second pass's last report is the task's last.
ProgressReport PassProgress(const ProgressReport& report, int pass);

} // namespace varno
