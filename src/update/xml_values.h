// Values of a small XML file, looked up by a dotted path of element names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varno {

class XmlValues
{
public:
    // Nothing when the file cannot be read or is not well-formed XML.
    static std::optional<XmlValues> Load(const std::string& fileName);
    static std::optional<XmlValues> Parse(const std::string& bytes);

    // `path` is split at "."; its first name must be the root element's, each following name picks
    // the first child element of that name. The value is the named attribute of the element reached,
    // or its text when `attribute` is blank. Nothing when the root differs or an element is missing.
    std::optional<std::string> Find(const std::string& path, const std::string& attribute) const;
    // The number of elements directly below the root.
    std::size_t RootChildCount() const;

private:
    struct Element
    {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Attributes;
        std::string Text;
        // The first child of each name; elements are kept flat so that deep nesting costs no stack.
        std::unordered_map<std::string, std::size_t> FirstChild;
        std::size_t ChildCount = 0;
    };
    std::vector<Element> elements_; // [0] is the root
};

// The value of `path` / `attribute` in the file: empty for a wrong root or a missing element, "error"
// when the file cannot be loaded or read.
std::string ReadXmlValue(const std::string& fileName, const std::string& path, const std::string& attribute);

} // namespace varno
