// Message boxes and beeps, as the core asks for them. The windows implement this with real message
// boxes; tests and the command-line converter answer it without blocking.
#pragma once

#include <string>

namespace varno {

enum class PromptIcon
{
    None,
    Information,
    Exclamation,
    Error,
    Question
};

enum class PromptButtons
{
    Ok,
    YesNo,
    OkAndAction // OK, and a button named by Prompt::Action that does something besides closing
};

enum class PromptAnswer
{
    Ok,
    Yes,
    No,
    Action
};

struct Prompt
{
    std::string Text;
    std::string Title; // empty: the application title
    PromptIcon Icon = PromptIcon::None;
    PromptButtons Buttons = PromptButtons::Ok;
    std::string Action; // the action button's text, with PromptButtons::OkAndAction
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer Ask(const Prompt& prompt) = 0;
    // The warning sound for a refused key.
    virtual void Beep() = 0;

    // A plain message with an OK button.
    void Show(std::string text, std::string title = {}, PromptIcon icon = PromptIcon::None)
    {
        Ask(Prompt{std::move(text), std::move(title), icon, PromptButtons::Ok, {}});
    }
};

} // namespace varno
