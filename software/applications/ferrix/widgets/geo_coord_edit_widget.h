#pragma once

#include <QLineEdit>
#include <QRegularExpression>

#include "core/geo_coord.h"
#include "korvel_widgets/widgets/proxy_widget.h"

class QRegularExpressionValidator;

// A one-line editor of a latitude or a longitude. It takes degrees, minutes and seconds
// with an optional hemisphere letter ("45 30 15 N", "51° 30′ 26″") or decimal degrees
// ("-45.5"), refuses anything else while it is typed, and shows every value back in one
// canonical form (51° 30′ 26″ N). A value of that form but out of range (95°, 30′ past 90°,
// 75′) is refused as it is confirmed: the field keeps the text and the coordinate, says so
// (refusalChanged), and takes the refusal back when it is typed in again.
class GeoCoordEditWidget : public ProxyWidget<QLineEdit>
{
    Q_OBJECT

public:
    // kind: GeoCoord::LatitudeAxis (1) for a latitude, anything else a longitude.
    explicit GeoCoordEditWidget(int kind, QWidget* parent = nullptr);
    ~GeoCoordEditWidget() override;

    const GeoCoord& coordinate() const { return m_coordinate; }
    // Shows and announces the value when it differs from the one shown.
    void setCoordinate(const GeoCoord& coordinate);

    // The input grammar for the kind.
    static QString grammar(int kind);

    bool isRefused() const { return m_refused; }
    // The range of the kind, in the words shown under a refused field.
    QString refusalText() const;

signals:
    void coordinateChanged(GeoCoord geoCoord);
    void refusalChanged();

private:
    void parseText();
    void showCoordinate();
    void setRefused(bool refused);

    int m_kind;
    GeoCoord m_coordinate{0xFF, 0, 0, 0};
    QRegularExpression m_expression;
    QRegularExpressionValidator* m_validator;
    bool m_refused = false;
};
