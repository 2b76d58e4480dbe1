/*
 * Edits a latitude or longitude as text. One pattern from grammar() serves the validator while the
 * user types and parseText when editing finishes. parseText either stores, reformats and announces
 * a new coordinate, or sets the refused state and leaves both the text and the old coordinate
 * alone. That state is lifted by typing, by a valid entry or by setCoordinate, and showCoordinate
 * is what writes the stored value into the field.
 */
#include "widgets/geo_coord_edit_widget.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpressionValidator>

namespace {

// A whole number from the grammar's digits; -1 where it is above limit (very long digit
// runs too).
int numberUpTo(const QString& digits, int limit)
{
    // A part left out of the text counts as zero, so the separators alone are enough to skip the
    // minutes or seconds.
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // With a limit of 59, "59" gives 59 and "75" gives -1; a run of digits too long for a
    // qlonglong clears ok and gives -1 as well.
    return ok && value <= limit ? int(value) : -1;
}

} // namespace

QString GeoCoordEditWidget::grammar(int kind)
{
    // The ^ belongs to the first alternative only and the $ to the second only, so a match of the
    // whole text needs anchoring around the pattern. "45 30 15 N" fills di, m, s and h; "45.5"
    // lacks the two separators and fills df instead.
    return QStringLiteral("^(?<di>[+-]?\\d+)?[\\s\\x{00b0}]\\s*(?<m>\\d+)?[\\s'\\x{2032}]\\s*(?<s>\\d+)?[\"\\x{2033}]?"
                          "\\s*(?<h>[%1])?|(?<df>[+-]?\\d+(?:\\.\\d+)?)$")
        .arg(kind == GeoCoord::LatitudeAxis ? QStringLiteral("NS") : QStringLiteral("EW"));
}

GeoCoordEditWidget::GeoCoordEditWidget(int kind, QWidget* parent)
    : ProxyWidget<QLineEdit>(parent), m_kind(kind), m_expression(grammar(kind))
{
    m_validator = new QRegularExpressionValidator(m_expression, widget());
    widget()->setValidator(m_validator);
    showCoordinate();
    connect(widget(), &QLineEdit::editingFinished, this, &GeoCoordEditWidget::parseText);
    // textEdited comes from the user's typing and not from setText, so showCoordinate does not
    // lift a refusal by itself.
    connect(widget(), &QLineEdit::textEdited, this, [this] { setRefused(false); });
    setFocusProxy(widget());
}

GeoCoordEditWidget::~GeoCoordEditWidget() = default;

void GeoCoordEditWidget::setCoordinate(const GeoCoord& coordinate)
{
    // A value given from outside replaces refused text, the same value too.
    if (m_refused) {
        setRefused(false);
        showCoordinate();
    }
    if (coordinate == m_coordinate)
        return;
    setRefused(false);
    m_coordinate = coordinate;
    showCoordinate();
    emit coordinateChanged(m_coordinate);
}

void GeoCoordEditWidget::showCoordinate()
{
    widget()->setText(formatCoordinate(m_coordinate, m_kind));
}

QString GeoCoordEditWidget::refusalText() const
{
    return m_kind == GeoCoord::LatitudeAxis
               ? tr("A latitude is 0 to 90 degrees north or south, its minutes and seconds 0 to 59: type a "
                    "latitude in that range.")
               : tr("A longitude is 0 to 180 degrees east or west, its minutes and seconds 0 to 59: type a "
                    "longitude in that range.");
}

void GeoCoordEditWidget::setRefused(bool refused)
{
    if (refused == m_refused)
        return;
    // The flag is set before the signal, so a slot that calls isRefused() gets the new state.
    m_refused = refused;
    emit refusalChanged();
}

void GeoCoordEditWidget::parseText()
{
    // The validator lets only whole matches through; matching the anchored form here keeps
    // the groups those of the whole text.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(m_expression.pattern()));
    const QRegularExpressionMatch match = whole.match(widget()->text());
    if (!match.hasMatch())
        return;
    const int limit = m_kind == GeoCoord::LatitudeAxis ? 90 : 180;
    GeoCoord coordinate;
    const QString decimal = match.captured(QStringLiteral("df"));
    if (!decimal.isEmpty()) {
        const double value = decimal.toDouble();
        if (std::abs(value) > limit) {
            setRefused(true);
            return;
        }
        const double magnitude = std::abs(value);
        const double degrees = std::floor(magnitude);
        const double minutes = std::floor((magnitude - degrees) * 60);
        // Each part is cut down, not rounded: 10.2578125 gives 10 degrees, 15.46875 becomes 15
        // minutes, and 0.46875 * 60 = 28.125 becomes 28 seconds. The sign is kept apart in
        // negative.
        const double seconds = std::floor(((magnitude - degrees) * 60 - minutes) * 60);
        coordinate.degrees = uint8_t(degrees);
        coordinate.minutes = uint8_t(minutes);
        coordinate.seconds = uint8_t(seconds);
        coordinate.negative = value < 0 ? 1 : 0;
    } else {
        const QString signedDegrees = match.captured(QStringLiteral("di"));
        // The sign is read from the text, so "-0 30 0" stays south or west.
        const bool minus = signedDegrees.startsWith(QLatin1Char('-'));
        QString digits = signedDegrees;
        if (minus || digits.startsWith(QLatin1Char('+')))
            digits.remove(0, 1);
        // For a latitude the limit is 90, so "91 0 0" gives -1 here, while "90 0 1" passes all
        // three calls and is refused by the sum of minutes and seconds below.
        const int degrees = numberUpTo(digits, limit);
        const int minutes = numberUpTo(match.captured(QStringLiteral("m")), 59);
        const int seconds = numberUpTo(match.captured(QStringLiteral("s")), 59);
        // Nothing lies past the pole or the date line.
        if (degrees < 0 || minutes < 0 || seconds < 0 || (degrees == limit && minutes + seconds > 0)) {
            setRefused(true);
            return;
        }
        // The casts lose nothing: degrees are at most 180 by now, minutes and seconds at most 59.
        coordinate.degrees = uint8_t(degrees);
        coordinate.minutes = uint8_t(minutes);
        coordinate.seconds = uint8_t(seconds);
        const QString hemisphere = match.captured(QStringLiteral("h"));
        coordinate.negative =
            (minus || hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W")) ? 1 : 0;
    }
    // Unlike setCoordinate, this announces the value even when it equals the old one; the text is
    // rewritten too, as the same value can be typed in several ways.
    setRefused(false);
    m_coordinate = coordinate;
    showCoordinate();
    emit coordinateChanged(m_coordinate);
}
