/*
 * Stands between QML and the tag models: each read goes to the tag or tag set if there is one and
 * otherwise gives a fixed value, while a tag's activeChanged is passed on as the wrapper's own
 * signal.
 */
#include "v1/qml_tag.h"

#include "models/touch_tag.h"
#include "models/touch_tag_set.h"

namespace Touch::V1 {

QmlTag::QmlTag(QObject* parent)
    : QObject(parent)
{
}

QmlTag::QmlTag(Tag* tag, QObject* parent)
    : QObject(parent)
    , m_tag(tag)
{
    if (m_tag)
        connect(m_tag, &Tag::activeChanged, this, &QmlTag::activeChanged);
}

QString QmlTag::name() const
{
    return m_tag ? m_tag->name() : QString();
}

bool QmlTag::active() const
{
    return m_tag && m_tag->isActive();
}

void QmlTag::activate()
{
    if (m_tag)
        emit m_tag->activateRequested();
}

QmlTagSet::QmlTagSet(QObject* parent)
    : QObject(parent)
{
}

QmlTagSet::QmlTagSet(const TagSet* tagSet, QObject* parent)
    : QObject(parent)
    , m_tagSet(tagSet)
{
}

unsigned QmlTagSet::id() const
{
    // With no tag set this is the largest unsigned value, which turns into -1 when stored in an
    // int.
    return m_tagSet ? static_cast<unsigned>(m_tagSet->id) : static_cast<unsigned>(-1);
}

QString QmlTagSet::name() const
{
    return m_tagSet ? m_tagSet->name : QString();
}

} // namespace Touch::V1
