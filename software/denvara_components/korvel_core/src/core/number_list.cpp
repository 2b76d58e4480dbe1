#include "core/number_list.h"

#include <algorithm>
#include <optional>

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace NumberListDetail {

std::optional<uint16_t> toNumber(const QString& text)
{
    bool converted = false;
    const ushort number = text.toUShort(&converted, 10);
    if (!converted)
        return std::nullopt;
    return uint16_t(number);
}

std::optional<uint32_t> toRange(const QString& item)
{
    if (!item.contains(QLatin1Char('-'))) {
        const std::optional<uint16_t> number = toNumber(item);
        if (!number)
            return std::nullopt;
        return packNumberRange(*number, *number);
    }
    const QStringList ends = item.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (ends.size() != 2)
        return std::nullopt;
    const std::optional<uint16_t> first = toNumber(ends[0]);
    const std::optional<uint16_t> second = toNumber(ends[1]);
    if (!first || !second)
        return std::nullopt;
    return packNumberRange(std::min(*first, *second), std::max(*first, *second));
}

} // namespace NumberListDetail

QList<uint32_t> parseNumberList(const QString& text, bool* ok)
{
    QList<uint32_t> ranges;
    bool parsed = true;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<uint32_t> range = NumberListDetail::toRange(item);
        if (!range) {
            parsed = false;
            break;
        }
        ranges.append(*range);
    }
    if (ok)
        *ok = parsed;
    return ranges;
}
