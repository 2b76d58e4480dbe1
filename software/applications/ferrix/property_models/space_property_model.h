#pragma once

#include <QtCore/QString>

#include "groups/space.h"
#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "models/gui_features_manager.h"
#include "stream/bitvector.h"

class IdChangeSet;
class QAction;
class StateAction;
class FixtureSamplerEditor;
class HelperActions;
class SpaceEditingHooks;

Q_DECLARE_METATYPE(SpaceType)

// The selected spaces: their name, number, colour, type and position on the plan, with the
// actions that edit their geometry, delete them and order their fixtures for effects. The
// project space (id 0) is never recoloured, moved or deleted here. Every edit is one undo
// command. Made once by the engine and kept for every project. GUI thread only.
class SpacePropertyModel : public AbstractPropertyModel, public GuiFeatureListener
{
    Q_OBJECT

public:
    enum Property
    {
        Name = 0,
        Number = 1,
        Colour = 2,
        Type = 3,
        X = 4,
        Y = 5,
    };
    enum ActionId
    {
        SpaceEdits = 0,
        Delete = 1,
        EffectOrder = 2,
        EditPixelGrid = 3,
        TagScenes = 4,
    };

    // What the page reaches besides the editing context; the launch actions and the sampler
    // editor may be null.
    struct Members
    {
        GuiFeaturesManager* guiFeaturesManager = nullptr;
        FixtureSamplerEditor* fixtureSamplerEditor = nullptr;
        HelperActions* helperLaunchActions = nullptr;
        // The space editor, told before spaces are deleted.
        SpaceEditingHooks* spaceEditor = nullptr;
    };

    SpacePropertyModel(const EditingContext& editing, const Members& members);
    ~SpacePropertyModel() override;

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // A change of the fixture instances, the scenes or the spaces.
    void onContentsChanged();
    void refresh();

    const bitvector& shownSpaces() const { return m_shown; }
    bool holdsFixtures() const { return m_holdsFixtures; }
    bool holdsScenes() const { return m_holdsScenes; }

private:
    void updateActions();
    void deleteSelected();
    Flags baseFlags() const;

    EditingContext m_editing;
    Members m;
    bitvector m_shown;
    CommonValue<QString> m_name;
    CommonValue<bool> m_defaultName;
    CommonValue<uint> m_number;
    CommonValue<uint> m_colour;
    CommonValue<SpaceType> m_type;
    CommonValue<double> m_x;
    CommonValue<double> m_y;
    CommonValue<uint> m_location;
    bool m_spacesShown = false;
    bool m_projectSpaceOnly = false;
    bool m_holdsFixtures = false;
    bool m_holdsScenes = false;
    StateAction* m_spaceEdits = nullptr;
    QAction* m_delete = nullptr;
    StateAction* m_effectOrder = nullptr;
};
