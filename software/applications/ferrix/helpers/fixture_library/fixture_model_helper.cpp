#include "helpers/fixture_library/fixture_model_helper.h"

#include <vector>

#include "appengine/services/library_services.h"
#include "archive/typed_access.h"
#include "commands/fixture_library_commands.h"
#include "helpers/fixture_library/fixture_model_helper_module.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "project/gui_features.h"

namespace fixture_model_helper_detail {

// The library keys among the names; types known only by UUID are left out.
std::vector<FixtureModelKey> libraryKeys(const std::vector<GlobalFixtureModelKey>& names)
{
    std::vector<FixtureModelKey> keys;
    for (const GlobalFixtureModelKey& name : names) {
        if (const auto* key = std::get_if<FixtureModelKey>(&name))
            keys.push_back(*key);
    }
    return keys;
}

// The project's feature switches; every feature at its default without a project.
const GuiFeatures& projectFeatures(Archive::ConstObjectPtr<GuiFeatures>& held)
{
    static const GuiFeatures defaults;
    held = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    return held ? *held : defaults;
}

} // namespace fixture_model_helper_detail

FixtureModelHelper::FixtureModelHelper(const HelperContext<LibraryServices>& context, QWidget* parent)
    : HelperWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("FixtureModelHelper"));
    Archive::ConstObjectPtr<GuiFeatures> features;
    m_module = new FixtureModelHelperModule(this, context.services(), 1,
                                            fixture_model_helper_detail::projectFeatures(features));
    m_module->model().loadFromProject();
    m_module->showPage(FixtureModelHelperModule::Select);
    retranslateUi();
}

FixtureModelHelper::~FixtureModelHelper() = default;

void FixtureModelHelper::retranslateUi()
{
    setTitle(tr("Configure the fixture library"));
    HelperWidget::retranslateUi();
}

QString FixtureModelHelper::finishButtonText() const
{
    return tr("Commit");
}

bool FixtureModelHelper::canAccept()
{
    using fixture_model_helper_detail::libraryKeys;
    const std::vector<FixtureModelKey> toAdd = libraryKeys(m_module->keysToAdd());
    const std::vector<FixtureModelKey> toRemove = libraryKeys(m_module->keysToRemove());
    if (toAdd.empty() && toRemove.empty())
        return true;
    UndoManager* undo = m_context.undoManager();
    return undo && undo->push(new AddAndRemoveFixtureModelsCommand(toAdd, toRemove, m_context.editing(),
                                                                   m_context.services().fixtureLibrary()));
}
