#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class GeoCoordEditWidget;
class QComboBox;
class QLabel;
class TimeZoneModel;

// The form of a location: latitude and longitude (typed in degrees, minutes and seconds or
// in decimal degrees), the time zone, and the daylight-saving rules that come with the
// zone, shown in plain words. Bound to a location property model; edits go to the model.
// A coordinate out of range is refused in words under its field (refusalChanged).
class LocationPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Null zones: the zone list stays empty.
    explicit LocationPropertyWidget(TimeZoneModel* zones, QWidget* parent = nullptr);
    ~LocationPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    // The words under the first refused coordinate field; empty while none is refused.
    QString refusal() const;

    GeoCoordEditWidget* latitudeEdit() const { return m_latitude; }
    GeoCoordEditWidget* longitudeEdit() const { return m_longitude; }
    QComboBox* timeZoneCombo() const { return m_timeZone; }
    QLabel* dstStartHeading() const { return m_dstStartHeading; }
    QLabel* dstStartText() const { return m_dstStartText; }
    QLabel* dstEndHeading() const { return m_dstEndHeading; }
    QLabel* dstEndText() const { return m_dstEndText; }
    QLabel* latitudeRefusal() const { return m_latitudeRefusal; }
    QLabel* longitudeRefusal() const { return m_longitudeRefusal; }

signals:
    void refusalChanged();

private:
    TimeZoneModel* m_zones;
    QLabel* m_latitudeLabel;
    GeoCoordEditWidget* m_latitude;
    QLabel* m_latitudeRefusal;
    QLabel* m_longitudeLabel;
    GeoCoordEditWidget* m_longitude;
    QLabel* m_longitudeRefusal;
    QLabel* m_timeZoneLabel;
    QComboBox* m_timeZone;
    QLabel* m_dstStartHeading;
    QLabel* m_dstStartText;
    QLabel* m_dstEndHeading;
    QLabel* m_dstEndText;
};
