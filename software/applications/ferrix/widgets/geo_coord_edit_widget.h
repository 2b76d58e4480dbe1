#pragma once

#include <QLineEdit>
#include <QRegularExpression>

#include "core/geo_coord.h"
#include "korvel_widgets/widgets/proxy_widget.h"

class QRegularExpressionValidator;

// A one-line editor of a latitude or a longitude. It takes degrees, minutes and seconds
// with an optional hemisphere letter ("45 30 15 N", "51° 30′ 26″") or decimal degrees
// ("-45.5"), refuses anything else while it is typed, and shows every value back in one
// canonical form (51° 30′ 26″ N).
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

signals:
    void coordinateChanged(GeoCoord geoCoord);

private:
    void parseText();
    void showCoordinate();

    int m_kind;
    GeoCoord m_coordinate{0xFF, 0, 0, 0};
    QRegularExpression m_expression;
    QRegularExpressionValidator* m_validator;
};
