// Message boxes and the warning beep through Qt: the prompter of the desktop program.
#pragma once

#include "devices/prompter.h"

namespace varno::ui {

class QtPrompter final : public Prompter
{
public:
    // A modal message box over the active window; closing it without a button answers No (or Ok).
    PromptAnswer Ask(const Prompt& prompt) override;
    void Beep() override;
};

} // namespace varno::ui
