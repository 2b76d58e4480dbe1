#pragma once

#include <QtCore/QIdentityProxyModel>

#include "stations/touch_types.h"
#include "v1/qml_tag.h"
#include "v1/wrapper_map.h"

namespace Touch {
class TagObjectModel;
class TagSetObjectModel;
}

namespace Touch::V1 {

// The tag list a theme sees (context property "tagModel"): the engine's tag model with its
// roles named and one QmlTag per tag id under the role "tag". The wrappers are made anew
// whenever the tag model's rows change.
class QmlTagObjectModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // source must be a TagObjectModel.
    explicit QmlTagObjectModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~QmlTagObjectModel() override;

    // The tag's wrapper; invalid for an id without one.
    Q_INVOKABLE QVariant getTagObject(uint tagId) const;

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void rebuild();

    TagObjectModel* m_tags;
    WrapperMap<TagId, QmlTag> m_wrappers;
};

// The tag set list a theme sees (context property "tagSetModel"): the engine's tag set
// model with its roles named and one QmlTagSet per tag set id under the role "tagSet".
// The wrappers are made anew whenever the tag set model's rows change.
class QmlTagSetObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY rowCountChanged)
    Q_PROPERTY(int objectIdRole READ objectIdRole CONSTANT)

public:
    // source must be a TagSetObjectModel.
    explicit QmlTagSetObjectModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~QmlTagSetObjectModel() override;

    int count() const { return rowCount(); }
    int objectIdRole() const { return 257; }
    // The tag set's wrapper; invalid for an id without one.
    Q_INVOKABLE QVariant getTagSetObject(uint id) const;

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void rowCountChanged(int rowCount);

private:
    void rebuild();

    TagSetObjectModel* m_tagSets;
    WrapperMap<TagSetId, QmlTagSet> m_wrappers;
};

} // namespace Touch::V1
