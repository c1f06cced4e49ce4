// JSON Lines: one compact JSON object per line, flushed at once, so that a reader at the other end of a
// pipe gets each object as it is made.
#pragma once

#include <QJsonObject>
#include <iosfwd>

namespace varno {

void WriteJsonLine(std::ostream& out, const QJsonObject& object);

// `value` rounded to `decimals` places, so the line shows 1.8 rather than 1.7999999999999998.
double Rounded(double value, int decimals);

} // namespace varno
