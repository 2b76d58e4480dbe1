#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QList>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stream/bitvector.h"

class IdChangeSet;
class QAction;

// The selected groups of fixtures (array 5) as the group properties page shows them: their
// name, number, colour and owning space, how many are selected and how many fixtures they
// hold together and in common. Edits are one undo command each; the model owns the group
// actions (create an empty group in the active space, delete, select the groups' fixtures).
//
// Made once by the engine; it refreshes on the selection's changes and on commits of the
// group array. GUI thread only.
class GroupPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        Name = 0,
        Number = 1,
        Colour = 2,
        // Served but not listed: the page reads them when their changes are announced.
        OwningSpace = 3,
        GroupCount = 4,
        AllFixtureCount = 5,
        SharedFixtureCount = 6,
    };

    enum ActionId
    {
        CreateEmptyGroupAction = 0,
        DeleteAction = 1,
        SelectFixturesAction = 2,
        SelectSharedFixturesAction = 3,
    };
    static constexpr int ACTION_COUNT = 4;

    // The capacity of the fixture array.
    static constexpr size_t FIXTURE_BITS = 2000;

    // New groups take their colour from the palette index, which they advance.
    GroupPropertyModel(const EditingContext& editing, uint32_t& nextSpaceColour, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // What the undo manager's push returned; false for read-only ids, for a number unless
    // exactly one group is selected and for an empty name over groups whose names differ.
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onGroupsChanged();

    // The space "Create empty group" creates in: the one the selection names, else the one
    // space of the selected groups; -1 when there is none.
    int32_t activeSpace() const { return m_activeSpace; }
    // Why "Create empty group" is off while there is no such space.
    static QString noSpaceText();

private:
    void refreshAndUpdateActions();
    void refresh(const bitvector& groups);
    void updateSelectFixturesText();
    const bitvector& selectedGroups() const;

    void createEmptyGroup();
    void deleteSelected();
    void selectFixtures(const bitvector& fixtures);

    EditingContext m_editing;
    uint32_t* m_nextSpaceColour;
    CommonValue<QString> m_name;
    CommonValue<bool> m_defaultName;
    CommonValue<uint> m_number;
    CommonValue<uint> m_colour;
    CommonValue<uint> m_space;
    int m_groupCount = 0;
    bitvector m_allFixtures = bitvector(FIXTURE_BITS);
    bitvector m_sharedFixtures = bitvector(FIXTURE_BITS);
    int32_t m_activeSpace = -1;
    std::array<QAction*, ACTION_COUNT> m_actions{};
};
