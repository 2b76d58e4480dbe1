#pragma once

#include "tags/taggable_object.h"

// A scene of the kVessa integration of one edition's brand: a taggable object with no
// fields of its own, registered in every edition so that projects holding it load and
// save anywhere. It streams as its tags and is kept with the project's scenes.
class KVessaScene : public Archive::PersistentClass<KVessaScene, 690, "KVessaScene", 48, TaggableObject>
{
public:
    KVessaScene() = default;
};
