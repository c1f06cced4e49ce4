/*
 * Writes each object as one compact line and flushes at once; numbers are rounded by scaling with
 * a power of ten.
 */
#include "app/json_lines.h"

#include <QJsonDocument>
#include <cmath>
#include <ostream>

namespace varno {

void WriteJsonLine(std::ostream& out, const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    out.write(line.constData(), line.size());
    out << '\n' << std::flush;
}

double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // With 1 decimal, 1.7999999999999998 × 10 rounds to 18, giving 1.8.
    return std::round(value * scale) / scale;
}

} // namespace varno
