/*
 * Answers prompts for tests without showing anything: each prompt is stored first, then answered
 * from the scripted queue or by default.
 */
#include "devices/recording_prompter.h"

namespace varno {

PromptAnswer RecordingPrompter::Ask(const Prompt& prompt)
{
    prompts.push_back(prompt);
    // Plain Ok messages never take a scripted answer, so the queue is kept for questions and
    // action messages.
    if (prompt.Buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (answers.empty())
        return prompt.Buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> RecordingPrompter::Texts() const
{
    std::vector<std::string> texts;
    for (const Prompt& prompt : prompts)
        texts.push_back(prompt.Text);
    return texts;
}

} // namespace varno
