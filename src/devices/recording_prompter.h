// The prompter for tests: records every message and beep and answers from a script, never blocking.
#pragma once

#include "devices/prompter.h"

#include <deque>
#include <vector>

namespace varno {

class RecordingPrompter : public Prompter
{
public:
    PromptAnswer Ask(const Prompt& prompt) override;
    void Beep() override { ++beeps; }

    // Answers given in order to questions with Yes and No and to messages with an action button;
    // afterwards the first button (Ok or Yes).
    std::deque<PromptAnswer> answers;
    std::vector<Prompt> prompts;
    int beeps = 0;

    std::vector<std::string> Texts() const;
};

} // namespace varno
