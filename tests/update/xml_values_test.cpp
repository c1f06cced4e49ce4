/*
 * Tests the update code's XML reading and version check against files written to a temporary
 * folder. ReadXmlValue takes a dot-separated element path and an attribute name. It returns the
 * attribute's text, or the element's text when the attribute name is blank, an empty string when
 * nothing matches, and "error" when the file cannot be loaded. XmlValues::Parse is checked on very
 * deep nesting, and IsNewerVersion on numeric order and on the ConversionError it throws.
 */
#include "base/text_rules.h"
#include "support/temp_folder.h"
#include "update/newer_version.h"
#include "update/xml_values.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(ReadXmlValue, PathsAttributesAndText)
{
    TempFolder folder;
    const std::string file = folder.File("notice.xml");
    WriteTextFile(file, R"(<?xml version="1.0"?>
<XMLPackage>
  <count number=" 2 "/>
  <row info="read, not used"/>
  <row0 info="&lt;b&gt;First&lt;/b&gt;" url="https://example.invalid/a"/>
  <row0 info="a later row0 is ignored"/>
  <row1>text of row1</row1>
  <nested><inner deep="yes"/></nested>
</XMLPackage>)");
    const struct
    {
        const char* Path;
        const char* Attribute;
        const char* Value;
    } cases[] = {
        {"XMLPackage.count", "number", " 2 "},
        {"XMLPackage.row", "info", "read, not used"},
        {"XMLPackage.row0", "info", "<b>First</b>"},
        {"XMLPackage.row0", "url", "https://example.invalid/a"},
        {"XMLPackage.row1", "", "text of row1"},
        {"XMLPackage.row1", " ", "text of row1"},
        {"XMLPackage.nested.inner", "deep", "yes"},
        {"XMLPackage.row0", "absent", ""},
        {"XMLPackage.videoversion", "number", ""},
        {"XMLPackage.inner", "deep", ""},
        {"Package.count", "number", ""},
        {"xmlpackage.count", "number", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadXmlValue(file, c.Path, c.Attribute), c.Value) << c.Path << " / " << c.Attribute;
}

TEST(ReadXmlValue, AFileThatCannotBeLoadedGivesError)
{
    TempFolder folder;
    const struct
    {
        const char* Situation;
        const char* Content; // nullptr: no file
    } cases[] = {
        {"no file", nullptr},
        {"an empty file", ""},
        {"not XML", "<html>404 Not Found"},
        {"plain text", "count=3"},
        {"cut off", "<XMLPackage><count number=\"1\"/>"},
        {"a second root", "<XMLPackage/><XMLPackage/>"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.File("notice.xml");
        // Removing the file each round keeps an earlier case's content from leaking into the "no
        // file" case.
        std::filesystem::remove(file);
        if (c.Content)
            WriteTextFile(file, c.Content);
        EXPECT_EQ(ReadXmlValue(file, "XMLPackage.count", "number"), "error") << c.Situation;
    }
    // A folder path cannot be loaded as XML either, so it also gives "error".
    EXPECT_EQ(ReadXmlValue(folder.Path(), "XMLPackage.count", "number"), "error") << "a folder";
}

TEST(ReadXmlValue, DeepNestingIsReadWithoutRecursion)
{
    // This depth is enough that a recursive parser could exhaust the stack, while a missing
    // attribute must still read as empty.
    constexpr int kDepth = 100000;
    std::string xml;
    for (int i = 0; i < kDepth; ++i)
        xml += "<a>";
    for (int i = 0; i < kDepth; ++i)
        xml += "</a>";
    const std::optional<XmlValues> values = XmlValues::Parse(xml);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Find("a.a.a", "x"), std::string());
}

TEST(NewerVersion, ComparedAsDecimalNumbers)
{
    const struct
    {
        const char* Announced;
        const char* Running;
        bool Newer;
    } cases[] = {
        {"3.400", " 3.300 ", true},  {"3.300", " 3.300 ", false}, {" 3.400 ", " 1.600 ", true},
        {"1.600", " 1.600 ", false}, {"1.599", " 1.600 ", false}, {"1.10", "1.9", false},
        {"2", " 1.600 ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.Announced, c.Running), c.Newer) << c.Announced << " vs " << c.Running;

    for (const char* notANumber : {"error", "", "3,400", "v3.4"}) {
        try {
            IsNewerVersion(notANumber, " 1.600 ");
            // This line is reached only if no exception is thrown, and the message quotes the
            // trimmed input.
            ADD_FAILURE() << notANumber;
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + Trim(notANumber) + "' is not a valid floating point value");
        }
    }
}

} // namespace
} // namespace varno::test
