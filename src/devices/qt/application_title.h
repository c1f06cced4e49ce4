// The application title: the caption of message boxes that name no title of their own.
#pragma once

#include <string>

namespace varno::ui {

void SetApplicationTitle(std::string title);
const std::string& ApplicationTitle();

} // namespace varno::ui
