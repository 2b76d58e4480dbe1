#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

#include "fixture_library/fixture_library_types.h"

class FixtureLibrary;
class FixtureModel;

// The text form of a fixture-type name: "fmk:m/n/o" for a key, the braced UUID otherwise.
QString globalFixtureModelKeyToString(const GlobalFixtureModelKey& key);

// The fixture type a row of a fixture-library tree names: its key when that is valid,
// else its UUID when it has one; nothing for manufacturer rows and other rows.
std::optional<GlobalFixtureModelKey> fixtureKeyOfIndex(const QModelIndex& index);

// The fixture types chosen in the fixture-type helper pages, each marked as used by the
// project, added while the helper is open, or taken from the project and deselected since.
// Deselected project types are kept (hidden) so that the helper can remove them when it
// finishes. Lists the selected types, in key order, as rows. Every change resets the model.
class FixtureModelHelperModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum EntryFlag : uint32_t
    {
        Used = 1,
        Added = 2,
        Removed = 4,
    };

    enum Role
    {
        KeyRole = Qt::UserRole,
        UsedRole = Qt::UserRole + 1,
    };

    explicit FixtureModelHelperModel(const FixtureLibrary* library, QObject* parent = nullptr);
    ~FixtureModelHelperModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const FixtureModel* findLibraryEntry(const GlobalFixtureModelKey& key) const;
    void setSelected(const GlobalFixtureModelKey& key, bool select);
    void selectKeys(const std::vector<FixtureModelKey>& keys);
    bool isSelected(const GlobalFixtureModelKey& key) const;
    bool isUsedInProject(const GlobalFixtureModelKey& key) const;
    std::vector<GlobalFixtureModelKey> keysWithFlags(uint32_t mask) const;
    void clear();

    // The current project's fixture types, those in use marked Used.
    void loadFromProject();
    // The types stored in the per-user settings group (see saveToSettings); the default
    // generic types when the group holds nothing at all.
    void loadFromSettings(const QString& group);
    void selectDefaultFixtureModels();
    // Writes the selection under the group, replacing what it held; an empty selection is
    // kept as "None", so that the defaults are not applied the next time.
    void saveToSettings(const QString& group) const;

    const std::map<GlobalFixtureModelKey, uint32_t>& entries() const { return m_entries; }

private:
    // The entry of a row: the row-th entry without Removed.
    std::map<GlobalFixtureModelKey, uint32_t>::const_iterator entryOfRow(int row) const;
    void insertDefaults();

    const FixtureLibrary* m_library;
    std::map<GlobalFixtureModelKey, uint32_t> m_entries;
};
