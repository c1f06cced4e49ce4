/*
 * Moves HOME and XDG_CONFIG_HOME together; each is restored when its member is destroyed.
 */
#include "support/scoped_home.h"

namespace varno::test {

ScopedHome::ScopedHome(const std::string& folder) : ScopedHome(folder, folder + "/.config") {}

ScopedHome::ScopedHome(const std::string& folder, const std::string& configFolder)
    : home_("HOME", folder), configHome_("XDG_CONFIG_HOME", configFolder)
{
}

} // namespace varno::test
