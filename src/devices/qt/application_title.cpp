/*
 * Keeps one process-wide title, defaulting to the program's name, in a function-local static that
 * the setter replaces.
 */
#include "devices/qt/application_title.h"

#include <utility>

namespace varno::ui {

namespace {
std::string& Title()
{
    static std::string title = "Varno Video Converter";
    return title;
}
} // namespace

void SetApplicationTitle(std::string title)
{
    Title() = std::move(title);
}

const std::string& ApplicationTitle()
{
    return Title();
}

} // namespace varno::ui
