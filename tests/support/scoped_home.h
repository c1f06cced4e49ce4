// Points HOME at a test's folder while it lives, so default folders under the home folder are made
// there and not in the user's own home.
#pragma once

#include <string>

namespace varno::test {

class ScopedHome
{
public:
    explicit ScopedHome(const std::string& folder);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    bool hadHome_ = false;
    std::string savedHome_;
};

} // namespace varno::test
