#pragma once

#include <cstdint>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stations/station.h"
#include "stations/touch_types.h"
#include "stream/bitvector.h"

class UndoManager;

// The device settings of a fixed set of touch stations, as the touch-station wizard edits
// them. Unlike the selection models it stages: setValue only changes the model, and the
// wizard's accept step calls commit, which pushes one command per staged setting. Loaded
// once at construction; it does not follow the project afterwards. GUI thread only.
class TouchStationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        ModelClass = 0,
        Theme = 1,
        ThemeVersion = 2,
        DefaultSkin = 3,
        SkinTagSet = 4,
        WakeOnProximity = 7,
        AccessCodeRequired = 8,
        AccessCode = 9,
        SettingsShortcutVisible = 10,
        TagSetDisplayMode = 11,
    };

    // An access code has this many decimal digits.
    static constexpr int MIN_ACCESS_CODE_DIGITS = 4;
    static constexpr int MAX_ACCESS_CODE_DIGITS = 8;

    // The touch stations (array 50) to configure; plain stations in the set are left out.
    TouchStationPropertyModel(const bitvector& stationIds, UndoManager& undoManager, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // Stages the value; true when it changed. The model class and theme version are
    // read-only, and an access code must be 4 to 8 decimal digits.
    bool setValue(int propertyId, const QVariant& value) override;
    // The access code is hidden unless every station requires one.
    Flags flags(int propertyId) const override;
    QList<int> propertyIds() const override;

    // Pushes one command per staged setting (the theme is the wizard's own); true when any
    // was pushed.
    bool commit();

    // Whether the text is an access code the devices take: 4 to 8 decimal digits.
    static bool isValidAccessCode(const QString& text);

private:
    void announce(int propertyId);

    UndoManager& m_undoManager;
    bitvector m_stations;
    CommonValue<StationModel::ModelClass> m_modelClass;
    CommonValue<QUuid> m_theme;
    CommonValue<uint32_t> m_themeVersion;
    CommonValue<unsigned char> m_defaultSkin;
    CommonValue<uint32_t> m_skinTagSet;
    CommonValue<bool> m_wakeOnProximity;
    CommonValue<bool> m_accessCodeRequired;
    CommonValue<QString> m_accessCode;
    CommonValue<bool> m_settingsShortcutVisible;
    CommonValue<Touch::TagSetDisplayMode> m_tagSetDisplayMode;
};
