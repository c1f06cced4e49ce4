// varno-convert: the command-line converter.
#include "app/convert_cli.h"
#include "profiles/file_locations.h"

#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Asked at every redraw, so that a terminal made narrower never gets a wrapped bar.
int TerminalColumns()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    varno::ConsoleOptions console;
    // The progress goes to standard output: a bar redrawn in place on a terminal, final lines in a pipe.
    console.LiveProgress = isatty(STDOUT_FILENO) != 0;
    console.Columns = TerminalColumns;
    return varno::RunConvertCommand(args, varno::ExecutableFolder(), std::cout, std::cerr, console);
}
