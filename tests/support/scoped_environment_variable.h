// Sets or clears an environment variable while it lives and puts back what was there before, also when a
// failed assertion ends the test early.
#pragma once

#include <optional>
#include <string>

namespace varno::test {

class ScopedEnvironmentVariable
{
public:
    // std::nullopt clears the variable.
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace varno::test
