#include "widgets/geo_coord_edit_widget.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpressionValidator>

namespace {

// A whole number from the grammar's digits, capped at limit (very long digit runs too).
int cappedNumber(const QString& digits, int limit)
{
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok)
        return digits.isEmpty() ? 0 : limit;
    return int(std::min<qlonglong>(std::llabs(value), limit));
}

} // namespace

QString GeoCoordEditWidget::grammar(int kind)
{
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
    setFocusProxy(widget());
}

GeoCoordEditWidget::~GeoCoordEditWidget() = default;

void GeoCoordEditWidget::setCoordinate(const GeoCoord& coordinate)
{
    if (coordinate == m_coordinate)
        return;
    m_coordinate = coordinate;
    showCoordinate();
    emit coordinateChanged(m_coordinate);
}

void GeoCoordEditWidget::showCoordinate()
{
    widget()->setText(formatCoordinate(m_coordinate, m_kind));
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
        const double value = std::clamp(decimal.toDouble(), double(-limit), double(limit));
        const double magnitude = std::abs(value);
        const double degrees = std::floor(magnitude);
        const double minutes = std::floor((magnitude - degrees) * 60);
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
        coordinate.degrees = uint8_t(cappedNumber(digits, limit));
        if (coordinate.degrees < limit) {
            coordinate.minutes = uint8_t(cappedNumber(match.captured(QStringLiteral("m")), 59));
            coordinate.seconds = uint8_t(cappedNumber(match.captured(QStringLiteral("s")), 59));
        }
        const QString hemisphere = match.captured(QStringLiteral("h"));
        coordinate.negative =
            (minus || hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W")) ? 1 : 0;
    }
    m_coordinate = coordinate;
    showCoordinate();
    emit coordinateChanged(m_coordinate);
}
