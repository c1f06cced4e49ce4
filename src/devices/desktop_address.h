// What the desktop may be asked to open. The addresses come from settings files and from a notice file
// off the network, and the desktop hands whatever it gets to the handler of its scheme or file type: a
// local file or a custom scheme could start a program. So only web pages and folders are opened, and
// the program's own logs and its manual.
#pragma once

#include <string>

namespace varno {

struct DesktopTarget
{
    enum class Kind
    {
        Refused,
        WebPage,
        Folder,
        LogFile,
        Manual
    };
    Kind What = Kind::Refused;
    // The web address as given, or the folder's or file's absolute path with links resolved.
    std::string Location;
    // Why nothing opens, for the log.
    std::string Refusal;

    bool Allowed() const { return What != Kind::Refused; }
};

// A web page (http or https with a host) or a local folder (an absolute path, or a file address without
// a remote host, that names an existing folder once links are resolved). Anything else is refused:
// other schemes, a file that is not a folder, a relative path, control characters.
DesktopTarget JudgeAddress(const std::string& address);

// A log the program wrote: an absolute path naming an existing regular file "*.log", once links are
// resolved, that nobody may execute.
DesktopTarget JudgeLogFile(const std::string& file);

// The manual installed with the program: an absolute path naming an existing regular file
// "manual/index.html", once links are resolved, that nobody may execute.
DesktopTarget JudgeManual(const std::string& file);

} // namespace varno
