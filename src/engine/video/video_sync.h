// Keeping a constant-rate output in step with the pictures' times: how many copies of a picture go
// to the encoder (0 drops it, more than 1 duplicates it).
#pragma once

#include <cstdint>

namespace varno {

// `method`: 0 passes every picture on at its own time, 1 keeps a constant rate, 2 a variable one, -1
// picks 2 when the output format allows a variable rate, else 1. `syncTicks` is the picture's time in
// encoder ticks; `counter` is the tick of the next output picture, moved here when the picture's own
// time is taken over. `pictureWritten`: a picture went out already, so its tick is below `counter`; until
// then the rate-keeping methods drop a picture more than half a tick before the start (tick 0).
int CopiesForPicture(int method, bool formatAllowsVariableRate, double syncTicks, std::int64_t& counter,
                     bool pictureWritten);

// How many more copies of the last picture go out so that it lasts until `endTicks`, its end in encoder
// ticks, as a picture in the middle of the stream lasts until the next one arrives. A constant rate
// fills the rest with copies; a variable rate gives one copy the last tick before the end (moving
// `counter` there); pass-through adds none.
int CopiesToEnd(int method, bool formatAllowsVariableRate, double endTicks, std::int64_t& counter);

} // namespace varno
