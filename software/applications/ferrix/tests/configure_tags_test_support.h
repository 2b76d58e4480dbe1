#pragma once

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtGui/QUndoStack>

#include "activated_engine_test_support.h"
#include "archive/array_transponder.h"
#include "commands/operations/tag_set_builder.h"
#include "tags/tag.h"
#include "tags/tag_set.h"

namespace configure_tags_test {

using activated_engine_test::flavour;

// An empty project activated in an application engine, whose models follow the commits,
// for the tag helper's pages and widgets. Message boxes are answered at once.
class ConfigureTagsTest : public activated_engine_test::ActivatedEngineTest
{
protected:
    // The engine hears of the tag commits as the application's change fan-out tells it.
    ConfigureTagsTest() : ActivatedEngineTest({Tag::ARRAY_ID, TagSet::ARRAY_ID}) {}

    // A tag set of the kind as the helper makes it, numbered and entered in the index.
    Archive::ObjectId makeSet(TagSet::Type kind)
    {
        int32_t id = -1;
        inContext([&] { id = ZelvoOperations::createTagSet(uint8_t(kind), engine->flavour()); });
        EXPECT_NE(id, -1);
        return Archive::ObjectId(id);
    }

    static Archive::ConstObjectPtr<TagSet> set(Archive::ObjectId id) { return Archive::get<TagSet>(id); }
    static Archive::ObjectId tagOf(Archive::ObjectId setId, int index) { return set(setId)->tagAt(index); }
    static void rename(Archive::ObjectId tagId, const QString& name)
    {
        inContext([&] { Archive::edit<Tag>(tagId)->userObjectId.setName(name); });
    }

    QUndoStack& stack() { return *engine->editingContext().undoManager()->activeStack(); }
};

} // namespace configure_tags_test
