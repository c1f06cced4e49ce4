/*
 * Parses XML bytes into a flat vector of elements and answers lookups by dotted paths of element
 * names. Parse walks the token stream with an explicit stack of open element indexes. For each
 * element it records the name, the attributes, the text directly inside it and the first child of
 * each name. Find starts at the root and follows those first-child maps one name at a time. Load
 * and ReadXmlValue add reading the file; ReadXmlValue gives "error" when loading fails.
 */
#include "update/xml_values.h"

#include "base/text_rules.h"
#include "profiles/atomic_file.h"

#include <QXmlStreamReader>

namespace varno {

namespace {

// For example, "a.b" gives {"a", "b"} and "a..b" gives an empty middle name. A path without a dot,
// even an empty one, gives exactly one name, so names[0] always exists for Find.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        names.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return names;
        start = dot + 1;
    }
}

} // namespace

std::optional<XmlValues> XmlValues::Load(const std::string& fileName)
{
    std::optional<std::string> bytes = ReadFileBytes(fileName);
    if (!bytes)
        return std::nullopt;
    return Parse(*bytes);
}

std::optional<XmlValues> XmlValues::Parse(const std::string& bytes)
{
    XmlValues values;
    std::vector<std::size_t> open; // the chain of elements being read
    // fromRawData does not copy the bytes, so the reader reads `bytes` in place; `bytes` outlives
    // it because it is a parameter of this call.
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Element element;
            element.Name = reader.name().toString().toStdString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.Attributes.emplace_back(attribute.qualifiedName().toString().toStdString(),
                                                attribute.value().toString().toStdString());
            // The index is taken before push_back, so it equals the position the element is about
            // to get.
            const std::size_t index = values.elements_.size();
            if (!open.empty()) {
                Element& parent = values.elements_[open.back()];
                // try_emplace keeps only the first child of each name, while ChildCount counts
                // every child. For example, <r><a/><a/></r> maps "a" to 1 and gives r a ChildCount
                // of 2.
                parent.FirstChild.try_emplace(element.Name, index);
                ++parent.ChildCount;
            }
            values.elements_.push_back(std::move(element));
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            // Each EndElement closes the element that was pushed last, so `open` always holds the
            // path from the root to the current element.
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // All character runs directly inside an element are joined, including the whitespace
            // between its children.
            if (!open.empty())
                values.elements_[open.back()].Text += reader.text().toString().toStdString();
            break;
        default:
            break;
        }
    }
    // An element vector that is never empty is what lets Find and RootChildCount read elements_[0]
    // without a check.
    if (reader.hasError() || values.elements_.empty())
        return std::nullopt;
    return values;
}

std::optional<std::string> XmlValues::Find(const std::string& path, const std::string& attribute) const
{
    const std::vector<std::string> names = SplitPath(path);
    // A root with a different name fails the whole lookup.
    if (elements_[0].Name != names[0])
        return std::nullopt;
    std::size_t current = 0;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const auto child = elements_[current].FirstChild.find(names[i]);
        if (child == elements_[current].FirstChild.end())
            return std::nullopt;
        current = child->second;
    }
    const Element& found = elements_[current];
    // An attribute name made only of blanks also asks for the element's text.
    if (Trim(attribute).empty())
        return found.Text;
    for (const auto& [name, value] : found.Attributes) {
        if (name == attribute)
            return value;
    }
    // If the element is found but the attribute is not, the result is an empty string, not
    // nothing.
    return std::string();
}

std::size_t XmlValues::RootChildCount() const
{
    // This counts every direct child, including repeated names, as in the try_emplace example in
    // Parse.
    return elements_[0].ChildCount;
}

std::string ReadXmlValue(const std::string& fileName, const std::string& path, const std::string& attribute)
{
    const std::optional<XmlValues> values = XmlValues::Load(fileName);
    if (!values)
        return "error";
    return values->Find(path, attribute).value_or(std::string());
}

} // namespace varno
