// Points HOME at a test's folder while it lives, so default folders under the home folder are made
// there and not in the user's own home. The configuration folder (XDG_CONFIG_HOME) moves with it.
#pragma once

#include "support/scoped_environment_variable.h"

#include <string>

namespace varno::test {

class ScopedHome
{
public:
    // The configuration folder becomes `folder`/.config.
    explicit ScopedHome(const std::string& folder);
    ScopedHome(const std::string& folder, const std::string& configFolder);

private:
    ScopedEnvironmentVariable home_;
    ScopedEnvironmentVariable configHome_;
};

} // namespace varno::test
