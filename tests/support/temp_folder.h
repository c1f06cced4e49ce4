// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>

namespace varno::test {

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing "/".
    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(std::string_view name) const;

private:
    std::string path_;
};

void WriteTextFile(const std::string& path, std::string_view bytes);
std::string ReadTextFile(const std::string& path);

// A shipped file of the data/ folder.
std::string DataFile(std::string_view name);

} // namespace varno::test
