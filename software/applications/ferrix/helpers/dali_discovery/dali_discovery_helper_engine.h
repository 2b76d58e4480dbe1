#pragma once

#include <array>

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QObject>
#include <QtGui/QIcon>

#include "appengine/services/editing_context.h"
#include "archive/archive_ids.h"
#include "output/fixture_model_key.h"
#include "dali_discovery_device_interface.h"

class DaliDiscoveryHelperEngine;
class FixtureLibrary;
class QAction;
class ZelvoFixtureLibraryProxyModel;

// The DALI ballast types of the fixture library, each with the check state it has over the
// ballasts selected in the helper; checking one assigns it to the selection.
class AssignedDaliBallastTypeModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    AssignedDaliBallastTypeModel(DaliDiscoveryHelperEngine& engine, QObject* parent = nullptr);

    static FixtureModelKey keyOf(const QModelIndex& index);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void onSelectionChanged();

    DaliDiscoveryHelperEngine& m_engine;
};

// The discovered ballasts, each with the fixture type assigned to it; clash rows cannot be
// selected.
class DaliBallastTypeMappingModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    DaliBallastTypeMappingModel(DaliDiscoveryHelperEngine& engine, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void reloadIcons();

private:
    DaliDiscoveryHelperEngine& m_engine;
    QIcon m_fixtures;
    QIcon m_clash;
};

// What the DALI discovery helper keeps while it runs: the device interface, the ballasts
// selected for type assignment, the type chosen for each short address, the choice about
// the universe's existing patch, the bus actions the pages show, and the commit of the
// result as one undo command. GUI thread only.
class DaliDiscoveryHelperEngine : public QObject
{
    Q_OBJECT

public:
    // The fixture class of DALI ballast types.
    static constexpr int DALI_MODEL_CLASS = 9;

    // Takes ownership of the device interface. The ballast types come from the fixture library.
    DaliDiscoveryHelperEngine(const EditingContext& editing, FixtureLibrary* fixtureLibrary,
                              Archive::ObjectId universeId, AbstractDaliDiscoveryDeviceInterface* deviceInterface,
                              QObject* parent = nullptr);
    ~DaliDiscoveryHelperEngine() override;

    AbstractDaliDiscoveryDeviceInterface* deviceInterface() const { return m_device; }
    AssignedDaliBallastTypeModel* assignedTypeModel() const { return m_assignedTypes; }
    DaliBallastTypeMappingModel* typeMappingModel() const { return m_typeMapping; }
    QAction* discoverAction() const { return m_discover; }
    QAction* addressAction() const { return m_address; }
    QAction* readdressAllAction() const { return m_readdressAll; }
    QAction* highlightAllAction() const { return m_highlightAll; }
    Archive::ObjectId universeId() const { return m_universe; }

    void updateSelection(DaliAddressSet selected, DaliAddressSet deselected);
    bool hasSelection() const { return m_selection != 0; }
    DaliAddressSet selection() const { return m_selection; }
    void assignTypeToSelection(const FixtureModelKey& key);
    Qt::CheckState checkStateForType(const FixtureModelKey& key) const;
    FixtureModelKey assignedType(int address) const;
    QString assignedTypeName(int address) const;
    // Whether the type tree shows at least one DALI ballast type to assign.
    bool hasAvailableTypes() const;
    // The folder of the user's own fixture definitions, where a DALI type of their own goes.
    QString userFixturesFolder() const;
    bool hasSingleAvailableType() const { return m_singleType.isSet(); }
    FixtureModelKey singleAvailableType() const { return m_singleType; }
    QString singleAvailableTypeName() const;
    void assignSingleTypeToAll();
    bool hasAssignedTypes() const;
    bool universeHasPatch() const;
    void setDiscardExistingPatch(bool discard) { m_discardExistingPatch = discard; }
    bool discardExistingPatch() const { return m_discardExistingPatch; }
    // False, with nothing changed, when the undo manager refuses the command.
    bool commit();

    void retranslate();
    void reloadIcons();

signals:
    void selectionChanged();
    void assignedTypesChanged();

private:
    void findSingleAvailableType();
    void onDeviceReadyChanged(bool ready);
    void onBallastsChanged();
    void onHighlightChanged();
    void onHighlightAllToggled(bool on);
    DaliBallastModel* ballasts() const { return m_device->ballastModel(); }

    EditingContext m_editing;
    FixtureLibrary* m_fixtureLibrary;
    Archive::ObjectId m_universe;
    AbstractDaliDiscoveryDeviceInterface* m_device;
    ZelvoFixtureLibraryProxyModel* m_library = nullptr;
    AssignedDaliBallastTypeModel* m_assignedTypes = nullptr;
    DaliBallastTypeMappingModel* m_typeMapping = nullptr;
    bool m_discardExistingPatch = true;
    FixtureModelKey m_singleType;
    DaliAddressSet m_selection = 0;
    std::array<FixtureModelKey, 64> m_types;
    QAction* m_discover;
    QAction* m_address;
    QAction* m_readdressAll;
    QAction* m_highlightAll;
};
