// Makes a test's folder the process's current folder while it lives, for names given relative to it.
#pragma once

#include <filesystem>

namespace varno::test {

class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder)
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(before_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path before_ = std::filesystem::current_path();
};

} // namespace varno::test
