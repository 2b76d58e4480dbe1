#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>
#include <QtCore/QUuid>

#include "archive/object_ptr.h"
#include "interactions/interaction_property_key.h"

class FlavourDefinition;
class InteractionPropertyLibrary;

// Which end of a binding the property pages are choosing.
enum InteractionPropertyAccessor : int
{
    InteractionInputAccessor = 0,
    InteractionOutputAccessor = 1,
};

// The object that provides an interaction property: its array and object id.
struct InteractionPropertyProvider
{
    uint32_t arrayId = 0;
    uint32_t objectId = 0;

    bool operator==(const InteractionPropertyProvider& other) const
    {
        return arrayId == other.arrayId && objectId == other.objectId;
    }
    bool operator!=(const InteractionPropertyProvider& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(InteractionPropertyProvider)
Q_DECLARE_METATYPE(InteractionPropertyKey)

// The base of the three choice lists: one column over the project's interaction property
// library as it was when the helper opened, for the side the accessor names.
class InteractionPropertyChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit InteractionPropertyChoiceModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    void setAccessor(InteractionPropertyAccessor accessor);
    InteractionPropertyAccessor accessor() const { return m_accessor; }

protected:
    // The library side of the accessor; -1 for none.
    int side() const;
    const InteractionPropertyLibrary* library() const;
    // Rebuilds the rows inside a model reset.
    void reload();
    virtual int loadRows() = 0;

private:
    Archive::ConstObjectPtr<InteractionPropertyLibrary> m_library;
    InteractionPropertyAccessor m_accessor = InteractionInputAccessor;
    int m_rowCount = 0;
};

// The kinds of property of the side: display text the registered name, role 257 the id.
class InteractionPropertyModel : public InteractionPropertyChoiceModel
{
    Q_OBJECT

public:
    static constexpr int PropertyIdRole = Qt::UserRole + 1;

    explicit InteractionPropertyModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    int loadRows() override;

private:
    std::vector<QUuid> m_properties;
};

// The objects that provide one property, in library order; role 256 the provider.
class InteractionPropertyProviderModel : public InteractionPropertyChoiceModel
{
    Q_OBJECT

public:
    static constexpr int ProviderRole = Qt::UserRole;

    explicit InteractionPropertyProviderModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setPropertyId(const QUuid& propertyId);

protected:
    int loadRows() override;

private:
    QUuid m_propertyId;
    std::vector<InteractionPropertyProvider> m_providers;
};

// One key per instance of (property, provider); role 257 the InteractionPropertyKey.
class InteractionPropertyInstanceModel : public InteractionPropertyChoiceModel
{
    Q_OBJECT

public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    InteractionPropertyInstanceModel(const FlavourDefinition& edition, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setPropertyId(const QUuid& propertyId);
    void setProvider(const InteractionPropertyProvider& provider);

protected:
    int loadRows() override;

private:
    const FlavourDefinition& m_edition;
    QUuid m_propertyId;
    InteractionPropertyProvider m_provider;
    std::vector<InteractionPropertyKey> m_keys;
};

// What the user has chosen so far on the way to one property of a binding: the end, the
// kind of property and its provider, with the three lists the property pages show. The
// helper's rules skip a list that offers a single answer (singleProvider, singleInstance).
class InteractionBindingEditorModels : public QObject
{
    Q_OBJECT

public:
    explicit InteractionBindingEditorModels(const FlavourDefinition& edition, QObject* parent = nullptr);

    void setAccessor(InteractionPropertyAccessor accessor);
    void setPropertyId(const QUuid& propertyId);
    void setProvider(const InteractionPropertyProvider& provider);

    InteractionPropertyAccessor accessor() const { return m_accessor; }
    const QUuid& propertyId() const { return m_propertyId; }
    const InteractionPropertyProvider& provider() const { return m_provider; }
    std::optional<InteractionPropertyProvider> singleProvider() const;
    std::optional<InteractionPropertyKey> singleInstance() const;

    InteractionPropertyModel* propertyModel() const { return m_propertyModel; }
    InteractionPropertyProviderModel* providerModel() const { return m_providerModel; }
    InteractionPropertyInstanceModel* instanceModel() const { return m_instanceModel; }

signals:
    void accessorChanged(InteractionPropertyAccessor accessor);
    void propertyIdChanged(QUuid propertyId);

private:
    InteractionPropertyAccessor m_accessor = InteractionInputAccessor;
    QUuid m_propertyId;
    InteractionPropertyProvider m_provider;
    InteractionPropertyModel* m_propertyModel;
    InteractionPropertyProviderModel* m_providerModel;
    InteractionPropertyInstanceModel* m_instanceModel;
};
