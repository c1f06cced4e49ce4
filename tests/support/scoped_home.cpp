#include "support/scoped_home.h"

#include <cstdlib>

namespace varno::test {

ScopedHome::ScopedHome(const std::string& folder)
{
    if (const char* home = std::getenv("HOME")) {
        hadHome_ = true;
        savedHome_ = home;
    }
    setenv("HOME", folder.c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    if (hadHome_)
        setenv("HOME", savedHome_.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace varno::test
