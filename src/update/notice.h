// One entry of the notice list: a line of text and the address it leads to. The progress window shows
// the list; the update check fills it.
#pragma once

#include <string>
#include <vector>

namespace varno {

struct Notice
{
    std::string Text;
    std::string Address;

    bool operator==(const Notice&) const = default;
};

// The seven notices used when neither the server nor a saved notice file gives any: tips on using
// this program, the ones about its windows leading to `tipsUrl` (a web page, or none).
std::vector<Notice> BuiltInNotices(const std::string& tipsUrl);

} // namespace varno
