// What every engine fuzz target needs once: the media libraries loaded and the log delivered nowhere
// (messages are still formatted, so the logging code runs too).
#pragma once

namespace varno::fuzz {

void PrepareEngine();

} // namespace varno::fuzz
