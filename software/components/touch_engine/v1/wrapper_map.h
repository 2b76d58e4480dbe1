#pragma once

#include <map>
#include <memory>

#include <QtCore/QVariant>
#include <QtQml/QJSEngine>

namespace Touch::V1 {

// The wrappers a V1 list model hands to QML, one per object id. The map owns them and
// marks each as owned by C++, so the QML engine never deletes one it was handed.
template <class Key, class Wrapper>
class WrapperMap
{
public:
    // Keeps the wrapper already held for the id; the new one is deleted then.
    void add(Key id, std::unique_ptr<Wrapper> wrapper)
    {
        QJSEngine::setObjectOwnership(wrapper.get(), QJSEngine::CppOwnership);
        m_wrappers.try_emplace(id, std::move(wrapper));
    }
    Wrapper* find(Key id) const
    {
        const auto found = m_wrappers.find(id);
        return found == m_wrappers.end() ? nullptr : found->second.get();
    }
    // The wrapper as QML receives it; invalid when the id has none.
    QVariant get(Key id) const
    {
        Wrapper* wrapper = find(id);
        return wrapper ? QVariant::fromValue(wrapper) : QVariant();
    }
    void clear() { m_wrappers.clear(); }
    // In ascending id order.
    const std::map<Key, std::unique_ptr<Wrapper>>& wrappers() const { return m_wrappers; }

private:
    std::map<Key, std::unique_ptr<Wrapper>> m_wrappers;
};

} // namespace Touch::V1
