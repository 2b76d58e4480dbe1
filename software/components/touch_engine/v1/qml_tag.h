#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "models/touch_tag.h"

namespace Touch {
struct TagSet;
}

namespace Touch::V1 {

// A tag as a theme sees it (QML type "Tag"). Refers to a tag of the tag model without
// owning it and is replaced when its wrapper list is rebuilt; once the tag is gone it
// reads as one made from QML, which has no tag: empty name, never active, activate()
// ignored.
class QmlTag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit QmlTag(QObject* parent = nullptr);
    QmlTag(Tag* tag, QObject* parent);

    QString name() const;
    bool active() const;
    // Asks for the tag's activation; the host decides.
    Q_INVOKABLE void activate();

signals:
    void activeChanged();

private:
    QPointer<Tag> m_tag;
};

// A tag set as a theme sees it (QML type "TagSet"). Points into the tag set model's rows;
// valid until its wrapper list is rebuilt. One made from QML reads id -1 and an empty
// name.
class QmlTagSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(unsigned id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    explicit QmlTagSet(QObject* parent = nullptr);
    QmlTagSet(const TagSet* tagSet, QObject* parent);

    unsigned id() const;
    QString name() const;

private:
    const TagSet* m_tagSet = nullptr;
};

} // namespace Touch::V1
