// The command-line converter's answer to the questions the core asks: it cannot wait for a person, so
// every message goes to the error stream and every question gets its first button (OK or Yes).
#pragma once

#include "devices/prompter.h"

#include <iosfwd>

namespace varno {

class ConsolePrompter : public Prompter
{
public:
    explicit ConsolePrompter(std::ostream& err) : err_(err) {}
    PromptAnswer Ask(const Prompt& prompt) override;
    void Beep() override {}

private:
    std::ostream& err_;
};

} // namespace varno
