#pragma once

#include <map>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "archive/archive_ids.h"

// The ordered choice of objects (scenes or tags) that a step-through interaction walks: the
// candidates in display order, and the chosen ones in their own order. The subset holds
// candidates only, each once, as long as it is changed through setIncluded; setIds takes
// both lists as given. GUI thread only.
class OrderedSubsetOfObjectIds : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Replaces both lists; emits reset().
    void setIds(std::vector<Archive::ObjectId> ids, std::vector<Archive::ObjectId> subset);
    // Empties both lists; emits reset() even when they were empty.
    void clear();

    const std::vector<Archive::ObjectId>& ids() const { return m_ids; }
    const std::vector<Archive::ObjectId>& subset() const { return m_subset; }

    bool contains(Archive::ObjectId id) const;
    // The id's position in the subset, -1 when it is absent.
    int indexOf(Archive::ObjectId id) const;
    // Including appends a candidate that is not chosen yet; excluding removes every
    // occurrence. subsetChanged() is emitted only when the subset changed.
    void setIncluded(Archive::ObjectId id, bool include);
    // Moves a chosen id so that it lands before the id now at the position (0 to the
    // subset's length; beyond that counts as the end): an id moving forward ends one place
    // before the position. Emits subsetOrderChanged() whenever the id is chosen, also when
    // the order stays.
    void move(Archive::ObjectId id, int position);

signals:
    void reset();
    void subsetChanged();
    void subsetOrderChanged();

private:
    std::vector<Archive::ObjectId> m_ids;
    std::vector<Archive::ObjectId> m_subset;
};

// The display name of an object, by id.
class NameLookup
{
public:
    virtual ~NameLookup() = default;
    virtual QString name(Archive::ObjectId id) = 0;
};

// A name lookup that asks lookupName once per id and keeps the answer for its whole life,
// so a list of cards is named by one query per object.
class CachingNameLookup : public NameLookup
{
public:
    QString name(Archive::ObjectId id) override;
    // Forgets every stored name, so the next request asks again.
    void clearCache() { m_names.clear(); }

protected:
    virtual QString lookupName(Archive::ObjectId id) = 0;

private:
    std::map<Archive::ObjectId, QString> m_names;
};

// Scene names without their number: "Off" for an off scene, the type and number for an
// unnamed one.
class SceneNameLookup : public CachingNameLookup
{
protected:
    QString lookupName(Archive::ObjectId id) override;
};

// Tag names.
class TagNameLookup : public CachingNameLookup
{
protected:
    QString lookupName(Archive::ObjectId id) override;
};
