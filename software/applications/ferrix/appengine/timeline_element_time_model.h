#pragma once

#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "ru_dev/timeline/timeline_skew.h"

class ZelvoTimelineElEditor;

// The timing of the timeline elements selected in the application's element editor:
// start, end, duration, fade and release in milliseconds, and the skew type and direction.
// The editor owns it, tells it when to refresh and carries out every edit it asks for;
// the model holds no commands of its own. The skew entries are never shown.
class TimelineElementTimeModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        Start = 0,
        End = 1,
        Duration = 2,
        FadeTime = 3,
        ReleaseTime = 4,
        SkewTypeId = 5,
        SkewDirectionId = 6,
    };

    TimelineElementTimeModel(ZelvoTimelineElEditor* editor, QObject* parent = nullptr);
    ~TimelineElementTimeModel() override;

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;

    // After every change of the editor's selection or of the selected elements.
    void refresh();

    // Both hand one edit to the editor; false when no selected element changes.
    bool setSkewType(const QVariant& value);
    bool setSkewDirection(const QVariant& value);

private:
    ZelvoTimelineElEditor* m_editor;
    CommonValue<int> m_times[5];
    CommonValue<SkewType> m_skewType;
    CommonValue<SkewDirection> m_skewDirection;
};
