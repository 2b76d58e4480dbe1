#include "tagging/tagging_proxy_model.h"

#include "tagging/display_data_cache.h"

namespace tagging_proxy_model_detail {

constexpr Archive::ObjectId TAG_SET_ARRAY = 46;
constexpr Archive::ObjectId TAG_ARRAY = 47;

Archive::ObjectId idOf(const QVariant& value)
{
    bool ok = false;
    const uint id = value.toUInt(&ok);
    return value.isValid() && ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}

} // namespace tagging_proxy_model_detail

TaggingProxyModel::TaggingProxyModel(Tagging::DisplayDataCache* cache, int arrayIdRole, int objectIdRole,
                                     QObject* parent)
    : QIdentityProxyModel(parent), m_cache(cache), m_arrayIdRole(arrayIdRole), m_objectIdRole(objectIdRole)
{
}

Archive::ObjectId TaggingProxyModel::arrayIdOf(const QModelIndex& index) const
{
    return tagging_proxy_model_detail::idOf(QIdentityProxyModel::data(index, m_arrayIdRole));
}

Archive::ObjectId TaggingProxyModel::objectIdOf(const QModelIndex& index) const
{
    return tagging_proxy_model_detail::idOf(QIdentityProxyModel::data(index, m_objectIdRole));
}

QVariant TaggingProxyModel::data(const QModelIndex& index, int role) const
{
    if (role < Tagging::ArrayIdRole || role > Tagging::TagNamesRole || !m_cache)
        return QIdentityProxyModel::data(index, role);
    const Archive::ObjectId array = arrayIdOf(index);
    const Archive::ObjectId object = objectIdOf(index);
    const bool ofCache = array != Archive::INVALID_OBJECT && array == Archive::ObjectId(m_cache->arrayId());
    switch (role) {
    case Tagging::ArrayIdRole:
        return uint(array);
    case Tagging::HoverRole:
        if (array == tagging_proxy_model_detail::TAG_ARRAY)
            return m_cache->isHoveredTag(object);
        return ofCache && m_cache->isTaggedWithHoveredTag(object);
    case Tagging::TagStateRole:
        if (array == tagging_proxy_model_detail::TAG_SET_ARRAY)
            return int(m_cache->tagStateOfTagSet(object));
        if (array == tagging_proxy_model_detail::TAG_ARRAY)
            return int(m_cache->tagStateOfTag(object));
        return int(ofCache && m_cache->isObjectSelected(object) ? Qt::Checked : Qt::Unchecked);
    default:
        return ofCache ? m_cache->tagNames(object) : QString();
    }
}
