// An engine whose file side only records: each open and stream creation keeps a copy of the settings
// in force at that moment, so the order in which a task's options are applied can be checked before
// any file is touched.
#pragma once

#include "engine/options/transcoder_base.h"
#include "media/logger.h"

#include <string>
#include <vector>

namespace varno::test {

struct RecordedCall
{
    std::string What; // "input", "output", "video", "audio", "subtitle"
    std::string FileName;
    EngineSettings Settings;
};

class TestEngine : public TranscoderBase
{
public:
    bool OpenInput(const std::string& fileName) override
    {
        calls.push_back({"input", fileName, Settings()});
        if (!inputOpens) {
            SetLastError(fileName + ": No such file or directory");
            return false;
        }
        ++inputs;
        return true;
    }
    int OpenOutput(const std::string& fileName, bool) override
    {
        calls.push_back({"output", fileName, Settings()});
        if (!outputOpens) {
            SetLastError(fileName + ": Permission denied");
            return -1;
        }
        return outputs++;
    }
    void NewVideoStream(int) override { calls.push_back({"video", {}, Settings()}); }
    void NewAudioStream(int) override { calls.push_back({"audio", {}, Settings()}); }
    void NewSubtitleStream(int) override { calls.push_back({"subtitle", {}, Settings()}); }
    int InputFileCount() const override { return inputs; }
    int OutputFileCount() const override { return outputs; }
    std::vector<Rational> InputVideoFrameRates() const override { return inputRates; }

    const RecordedCall& Call(const std::string& what, int occurrence = 0) const
    {
        for (const RecordedCall& call : calls) {
            if (call.What == what && occurrence-- == 0)
                return call;
        }
        static const RecordedCall none;
        return none;
    }

    std::vector<RecordedCall> calls;
    std::vector<Rational> inputRates;
    bool inputOpens = true;
    bool outputOpens = true;
    int inputs = 0;
    int outputs = 0;
};

// Collects the program's log lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        LoggerInstance().SetOnLog([this](const void*, std::uint32_t, LogLevel level,
                                         const std::string& text) { lines.emplace_back(level, text); });
    }
    ~LogCapture() { LoggerInstance().SetOnLog({}); }

    bool Has(LogLevel level, const std::string& text) const
    {
        for (const auto& line : lines) {
            if (line.first == level && line.second == text)
                return true;
        }
        return false;
    }

    std::vector<std::pair<LogLevel, std::string>> lines;
};

} // namespace varno::test
