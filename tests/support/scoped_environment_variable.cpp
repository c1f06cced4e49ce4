/*
 * Sets or clears one environment variable for the object's lifetime and restores the earlier state
 * in the destructor.
 */
#include "support/scoped_environment_variable.h"

#include <cstdlib>
#include <utility>

namespace varno::test {

namespace {

void Put(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name,
                                                     const std::optional<std::string>& value)
    : name_(std::move(name))
{
    // If the variable was unset, saved_ stays empty, so the destructor unsets it again instead of
    // leaving it set to an empty value.
    if (const char* before = std::getenv(name_.c_str()))
        saved_ = before;
    Put(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    Put(name_, saved_);
}

} // namespace varno::test
