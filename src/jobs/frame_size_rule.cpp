#include "jobs/frame_size_rule.h"

#include "base/text_rules.h"
#include "jobs/choice_values.h"

namespace varno {

namespace {

constexpr std::string_view kH263Sizes = "704x576,352x288,176x144,160x120,128x96";

// A text that names a size: an "x" that is neither its first nor its last character.
bool NamesSize(const std::string& text)
{
    const std::size_t x = text.find('x');
    return x != std::string::npos && x > 0 && text.back() != 'x';
}

FrameSize ParseSize(const std::string& text, const SourceVideo& source)
{
    const std::size_t x = text.find('x');
    return {ParseInteger(text.substr(0, x)).value_or(source.Width),
            ParseInteger(text.substr(x + 1)).value_or(source.Height)};
}

FrameSize H263Size(FrameSize size, const std::string& text)
{
    if (kH263Sizes.find(text) != std::string_view::npos)
        return size;
    if (size.Width > 352)
        return {704, 576};
    if (size.Width > 176)
        return {352, 288};
    return size;
}

// Pictures with half-resolution colour, which most encoders take, cannot have an odd side.
int EvenSide(int side)
{
    return side > 2 ? side - side % 2 : side;
}

} // namespace

FrameSize TargetFrameSize(const std::string& sizeText, const SourceVideo& source, bool h263Encoder,
                          Prompter& prompter)
{
    std::string text = sizeText;
    if (!SameText(text, kAsSource) && !NamesSize(text)) {
        const PromptAnswer answer =
            prompter.Ask({kFrameSizeQuestion, "Warning", PromptIcon::Question, PromptButtons::YesNo, {}});
        // The offered 320x240 is no h263 size; for that encoder the rule below makes it 352x288.
        text = answer == PromptAnswer::No ? std::string(kAsSource) : "320x240";
    }
    if (SameText(text, kAsSource))
        return {EvenSide(source.Width), EvenSide(source.Height)};
    const FrameSize size = ParseSize(text, source);
    return h263Encoder ? H263Size(size, text) : size;
}

} // namespace varno
