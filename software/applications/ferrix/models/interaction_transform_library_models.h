#pragma once

#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>
#include <QtCore/QSortFilterProxyModel>

#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_library.h"

class InteractionBinding;
class InteractionTransformDefinition;

Q_DECLARE_METATYPE(InteractionValueType)

// The value type a variant holds, converted through the meta-type system when it holds
// another type; InteractionValueUnknown when it cannot be converted.
InteractionValueType interactionValueTypeFromVariant(const QVariant& value);

// Every transform of the transform library, one row each in library order, for the
// binding editor's transform picker. The library never changes after start-up.
class InteractionTransformLibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role : int
    {
        EntryRole = Qt::UserRole + 1,       // 257: the entry's position, quint64
        InputTypeRole = Qt::UserRole + 2,   // 258: InteractionValueType
        OutputTypeRole = Qt::UserRole + 3,  // 259: InteractionValueType
        DescriptionRole = Qt::UserRole + 4, // 260: QString
    };

    InteractionTransformLibraryModel(const std::vector<InteractionTransformLibrary::Entry>& entries,
                                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<InteractionTransformLibrary::Entry>& m_entries;
};

// The transforms that take the binding's source value type (or any) and give its target
// value type, sorted by name. Until both types are set no row passes.
class InteractionTransformLibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit InteractionTransformLibrarySortFilterModel(QObject* parent = nullptr);

    void setValueTypes(InteractionValueType input, InteractionValueType output);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    InteractionValueType m_input = InteractionValueUnknown;
    InteractionValueType m_output = InteractionValueUnknown;
};

// Fits a newly chosen transform to a binding on the "DALI Scene" property, whose numbers
// are the sixteen DALI scenes: a lookup from it gets sixteen unset entries, a scene
// number given to it the range 0-15. Any other pair is left as it is.
void applyDaliSceneDefaults(const InteractionBinding& binding,
                            const std::shared_ptr<InteractionTransformDefinition>& definition);
