/*
 * Boils the change set of one array down to a single objectAdded() signal. The transponder owned
 * here reports to onArrayChanged(), which stops at the first entry that has a new object but no
 * old one.
 */
#include "widgets/object_added_transponder.h"

#include "archive/array_transponder.h"
#include "archive/change_signal.h"

ObjectAddedTransponder::ObjectAddedTransponder(Archive::ArrayId arrayId, QObject* parent)
    : QObject(parent), m_transponder(std::make_unique<Archive::ArrayTransponder>(arrayId))
{
    // Direct: the handler runs inside the commit, before the command that made it returns.
    connect(m_transponder.get(), &Archive::ArrayTransponder::arrayChanged, this,
            &ObjectAddedTransponder::onArrayChanged, Qt::DirectConnection);
}

// Defined here because the unique_ptr needs the complete ArrayTransponder type to delete it.
ObjectAddedTransponder::~ObjectAddedTransponder() = default;

void ObjectAddedTransponder::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    for (const Archive::ArrayObjectChange& change : signal.changeSet()) {
        if (!change.oldObject && change.newObject) {
            emit objectAdded();
            return;
        }
    }
}
