// Option texts come from the job list, the command line and the user's own extra options: any text must
// either set the engine up or be refused with a message.
#include "engine/options/option_text.h"
#include "engine/options/task_setup.h"
#include "engine/transcode/transcoder.h"
#include "fuzz_engine.h"
#include "fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

using namespace varno;
using varno::fuzz::Require;

namespace {

// Options that reach outside the process: a frame-hook module is loaded and run, a preset file is read
// from any path on the machine. Preset parsing has a target of its own.
bool ReachesOutside(const std::string& name)
{
    return name == "vhook" || name == "fpre";
}

void Apply(const std::string& text, bool forInput)
{
    Transcoder engine;
    try {
        ApplyOptionText(engine, text, forInput);
    } catch (const std::exception&) {
        // A refused option is an answer, not a fault.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrepareEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string applicable;
    for (const OptionLine& line : ParseOptionText(text)) {
        Require(line.Name.find('\n') == std::string::npos && line.Value.find('\n') == std::string::npos,
                "a parsed line holds no line break");
        Require(line.Name.find('=') == std::string::npos, "a name ends at the first \"=\"");
        if (!ReachesOutside(line.Name))
            applicable += line.Name + "=" + line.Value + "\n";
    }
    Apply(applicable, true);
    Apply(applicable, false);
    return 0;
}
