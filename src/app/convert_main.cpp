// varno-convert: the command-line converter.
#include "app/convert_cli.h"
#include "profiles/file_locations.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    varno::ConsoleOptions console;
    console.LiveProgress = isatty(STDOUT_FILENO) != 0;
    return varno::RunConvertCommand(args, varno::ExecutableFolder(), std::cout, std::cerr, console);
}
