/*
 * Lists the project's fixture types by giving displayText to the base class both for the first
 * fill and for later array changes, so a row is named the same way by either path.
 */
#include "models/fixture_model_model.h"

#include "archive/typed_access.h"
#include "models/fixture_library_items.h"
#include "output/fixture_model.h"

FixtureModelModel::FixtureModelModel(const ObjectListServices& services)
    : ZelvoObjectListModel(FixtureModel::ARRAY_ID, services)
{
    // Makes the key carried by FixtureModelKeyRole convertible to a number for its readers.
    registerFixtureLibraryMetaTypes();
}

QString FixtureModelModel::displayText(Archive::ObjectId fixtureModelId)
{
    const auto model = Archive::get<FixtureModel>(fixtureModelId);
    // An id that finds no type gives an empty name.
    return model ? model->spec.name : QString();
}

void FixtureModelModel::populate()
{
    populateObjects<FixtureModel>(&FixtureModelModel::displayText);
}

void FixtureModelModel::onFixtureModelArrayChanged(const Archive::ArrayChange<FixtureModel>& change)
{
    applyTypedChange(change, &FixtureModelModel::displayText);
}

QVariant FixtureModelModel::objectData(const ObjectEntry& entry, int role) const
{
    if (role != FixtureModelKeyRole)
        return {};
    // The key of the type as stored now; a type gone from the project has none.
    const auto model = Archive::get<FixtureModel>(entry.id);
    return model ? QVariant::fromValue(model->spec.key) : QVariant();
}
