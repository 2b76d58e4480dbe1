/*
 * Formats both range ends with the system locale, so a changed default locale does not affect the
 * text.
 */
#include "model/view_item.h"

namespace Scheduling {

QString dateRangeText(const DateRange& range, QLocale::FormatType format)
{
    const QLocale locale = QLocale::system();
    return locale.toString(range.from, format) + QLatin1Char('-') + locale.toString(range.to, format);
}

} // namespace Scheduling
