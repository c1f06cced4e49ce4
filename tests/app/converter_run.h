// The command-line converter run in-process on the Zune edition from a test's folder, with what it
// printed and its exit status.
#pragma once

#include "app/convert_cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace varno::test {

struct CommandRun
{
    int status;
    std::string out;
    std::string err;
};

inline CommandRun RunZuneConverter(std::vector<std::string> args, const std::string& executableFolder)
{
    args.insert(args.begin(), {"--edition", "zune"});
    std::ostringstream out, err;
    const int status = RunConvertCommand(args, executableFolder, out, err);
    return {status, out.str(), err.str()};
}

} // namespace varno::test
