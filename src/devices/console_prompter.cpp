/*
 * Writes each prompt to the error stream and answers at once: Yes for yes/no questions, OK
 * otherwise.
 */
#include "devices/console_prompter.h"

#include <ostream>

namespace varno {

PromptAnswer ConsolePrompter::Ask(const Prompt& prompt)
{
    err_ << "varno-convert: " << prompt.Text;
    if (prompt.Buttons == PromptButtons::YesNo) {
        err_ << " Yes\n";
        return PromptAnswer::Yes;
    }
    err_ << "\n";
    return PromptAnswer::Ok;
}

} // namespace varno
