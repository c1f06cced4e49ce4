/*
 * Runs one conversion through the engine's Transcoder, with input and output set up by the same
 * task setup calls a program uses. Any setup refusal, false result or exception from Transcode
 * becomes a std::runtime_error. For the run, the logger's handler is replaced with a line counter
 * and cleared afterwards, and progress reports are counted the same way.
 */
#include "engine_conversion.h"

#include "engine/options/task_setup.h"
#include "engine/transcode/transcoder.h"
#include "media/logger.h"

#include <stdexcept>

namespace varno::bench {

// Delegates to the full overload with a default-constructed InputOptions.
void ConvertWithEngine(const std::string& input, const std::string& output, const OutputOptions& record,
                       const std::function<void(Transcoder&)>& prepare)
{
    ConvertWithEngine(input, output, InputOptions{}, record, prepare);
}

void ConvertWithEngine(const std::string& input, const std::string& output, const InputOptions& inputRecord,
                       const OutputOptions& record, const std::function<void(Transcoder&)>& prepare)
{
    // A program keeps its log and progress handlers attached; here they only count, so the engine
    // formats and delivers its lines as it would for the windows.
    int lines = 0;
    LoggerInstance().SetTriggerEventInMainThread(false);
    LoggerInstance().SetOnLog([&](const void*, std::uint32_t, LogLevel, const std::string&) { ++lines; });
    int reports = 0;
    std::string error;
    bool finished = false;
    {
        Transcoder engine;
        // The setup calls get copies, so the caller's records stay untouched whatever setup does
        // with them.
        InputOptions inputCopy = inputRecord;
        OutputOptions outputRecord = record;
        Result set = SetUpTaskInput(engine, inputCopy, input);
        if (set)
            set = SetUpTaskOutput(engine, outputRecord, output);
        // Taken before the check so that a setup refusal's message reaches the exception; if
        // Transcode later returns false without throwing, the message carries whatever this holds.
        error = set.Error();
        if (set) {
            // The handler captures a local by reference; it is safe only because the engine it is
            // stored in ends with this block.
            engine.onProgress = [&](const ProgressReport&) {
                ++reports;
            };
            if (prepare)
                prepare(engine);
            // An exception is kept as text instead of propagating, so that Reset and the logger
            // cleanup below still run before the throw.
            try {
                finished = engine.Transcode();
            } catch (const std::exception& failure) {
                error = failure.what();
            }
        }
        // Runs on every path through the block, including failed setup.
        engine.Reset();
    }
    // The handler captures `lines` by reference, so it is cleared before this function returns.
    LoggerInstance().SetOnLog({});
    // Still false when setup failed, when Transcode returned false, or when it threw.
    if (!finished)
        throw std::runtime_error("engine conversion to " + output + " failed: " + error);
}

} // namespace varno::bench
