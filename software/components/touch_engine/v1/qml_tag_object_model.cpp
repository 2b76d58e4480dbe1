/*
 * Puts a QML wrapper object on each row of the engine's tag and tag set lists. Each proxy keeps
 * its wrappers in a map by id; data() reads a row's id from the source and looks the wrapper up,
 * and passes other roles through. A change of the source's rows empties and refills the whole map,
 * so wrapper pointers do not outlast it.
 */
#include "v1/qml_tag_object_model.h"

#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "os/failed_check.h"

namespace Touch::V1 {

namespace {

constexpr int TAG_ID_ROLE = 256;
constexpr int TAG_ROLE = 257;
// The same number means different things in the two lists: 257 is the wrapper in the tag list but
// the id in the tag set list.
constexpr int TAG_SET_ID_ROLE = 257;
constexpr int TAG_SET_ROLE = 258;

// Rebuilds the wrappers on every change of the source's rows. Connected before the
// source is set on the proxy, so the wrappers are new before the proxy passes the change
// on to the views.
template <class Model>
void followSourceRows(QAbstractItemModel* source, Model* model, void (Model::*rebuild)())
{
    QObject::connect(source, &QAbstractItemModel::rowsInserted, model, rebuild);
    QObject::connect(source, &QAbstractItemModel::rowsRemoved, model, rebuild);
    QObject::connect(source, &QAbstractItemModel::modelReset, model, rebuild);
}

// The wrapper of the id a row holds in the id role; invalid for an index that is not
// valid or an id without a wrapper.
template <class Key, class Wrapper>
QVariant wrapperOfRow(const QIdentityProxyModel& model, const QModelIndex& index, int idRole,
                      const WrapperMap<Key, Wrapper>& wrappers)
{
    if (!model.checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid))
        return {};
    // The qualified call skips the override of data() and reads the id straight from the source.
    // Rows that share an id get the same wrapper.
    return wrappers.get(Key(model.QIdentityProxyModel::data(index, idRole).toInt()));
}

} // namespace

QmlTagObjectModel::QmlTagObjectModel(QAbstractItemModel* source, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_tags(dynamic_cast<TagObjectModel*>(source))
{
    // The cast gives null for a source of another type, and rebuild() dereferences the pointer
    // without a further check.
    KORVEL_ASSERT(m_tags);
    followSourceRows(m_tags, this, &QmlTagObjectModel::rebuild);
    setSourceModel(m_tags);
    // The signals only report later changes; this call makes the wrappers for rows the source
    // already holds.
    rebuild();
}

QmlTagObjectModel::~QmlTagObjectModel() = default;

QVariant QmlTagObjectModel::getTagObject(uint tagId) const
{
    return m_wrappers.get(tagId);
}

QHash<int, QByteArray> QmlTagObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(TAG_ID_ROLE, QByteArrayLiteral("tagId"));
    names.insert(TAG_ROLE, QByteArrayLiteral("tag"));
    // Despite its name, this role carries what the source returns for TagSetIdRole, not a
    // QmlTagSet; QML gets the object by passing the id to getTagSetObject().
    names.insert(TagObjectModel::TagSetIdRole, QByteArrayLiteral("tagSet"));
    return names;
}

QVariant QmlTagObjectModel::data(const QModelIndex& index, int role) const
{
    if (role != TAG_ROLE)
        return QIdentityProxyModel::data(index, role);
    return wrapperOfRow(*this, index, TAG_ID_ROLE, m_wrappers);
}

void QmlTagObjectModel::rebuild()
{
    m_wrappers.clear();
    for (int row = 0; row < m_tags->rowCount(); ++row) {
        auto* tag = m_tags->index(row, 0).data(TagObjectModel::TagRole).value<Tag*>();
        // No parent is given because the map's unique_ptr is the sole owner; a QObject parent
        // would be a second one.
        m_wrappers.add(tag->id(), std::make_unique<QmlTag>(tag, nullptr));
    }
}

QmlTagSetObjectModel::QmlTagSetObjectModel(QAbstractItemModel* source, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_tagSets(dynamic_cast<TagSetObjectModel*>(source))
{
    KORVEL_ASSERT(m_tagSets);
    followSourceRows(m_tagSets, this, &QmlTagSetObjectModel::rebuild);
    setSourceModel(m_tagSets);
    rebuild();
}

QmlTagSetObjectModel::~QmlTagSetObjectModel() = default;

QVariant QmlTagSetObjectModel::getTagSetObject(uint id) const
{
    return m_wrappers.get(TagSetId(id));
}

QHash<int, QByteArray> QmlTagSetObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(TAG_SET_ID_ROLE, QByteArrayLiteral("tagSetId"));
    names.insert(TAG_SET_ROLE, QByteArrayLiteral("tagSet"));
    names.insert(TagSetObjectModel::ActiveTagRole, QByteArrayLiteral("activeTagId"));
    names.insert(TagSetObjectModel::ColourRole, QByteArrayLiteral("colour"));
    return names;
}

QVariant QmlTagSetObjectModel::data(const QModelIndex& index, int role) const
{
    if (role != TAG_SET_ROLE)
        return QIdentityProxyModel::data(index, role);
    return wrapperOfRow(*this, index, TAG_SET_ID_ROLE, m_wrappers);
}

void QmlTagSetObjectModel::rebuild()
{
    m_wrappers.clear();
    for (int row = 0; row < m_tagSets->rowCount(); ++row) {
        const TagSet& tagSet = m_tagSets->tagSetAt(row);
        // The wrapper keeps this address, not a copy, so it must point at the model's own row and
        // be replaced when the rows change.
        m_wrappers.add(tagSet.id, std::make_unique<QmlTagSet>(&tagSet, nullptr));
    }
    // Sent after each rebuild, even if the number is the same. An identity proxy takes rowCount()
    // from its source, so the new count is already visible here.
    emit rowCountChanged(rowCount());
}

} // namespace Touch::V1
