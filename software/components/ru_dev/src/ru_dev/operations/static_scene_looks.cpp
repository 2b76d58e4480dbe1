#include "ru_dev/operations/static_scene_looks.h"

#include "archive/typed_access.h"
#include "editor/editor.h"
#include "ru_dev/operations/fixture_cleanup.h"
#include "scenes/static_scene.h"

namespace PellixOperations {

FormerLooks refreshStaticSceneLooks(TimelineBuildMap& builds)
{
    FormerLooks former;
    // Built once for all scenes and reset between them.
    DmxCache table;
    table.build();
    auto scenes = Archive::iterateForEdit<StaticScene>();
    while (scenes.advance()) {
        const auto sceneId = uint32_t(scenes.current().objectId());
        Archive::ObjectPtr<StaticScene> scene = scenes.edit();
        former.try_emplace(sceneId, scene->look);
        Look rewritten;
        table.loadLook(scene->look, true);
        table.writeToLook(rewritten);
        table.resetAll();
        // Only the fixture elements go through the table; the fade, the spread, the DALI
        // values, the side tables and the whole-look references stay as they are.
        Look look = scene->look;
        std::vector<Lkel> references;
        for (const Lkel& element : look.elements)
            if (element.fixelId() == Lkel::NO_FIXEL)
                references.push_back(element);
        look.elements = std::move(rewritten.elements);
        look.elements.insert(look.elements.end(), references.begin(), references.end());
        scene->look = std::move(look);
        scene = Archive::ObjectPtr<StaticScene>();
        rebuildTimelinesUsingStaticScene(int32_t(sceneId), builds);
    }
    return former;
}

} // namespace PellixOperations
