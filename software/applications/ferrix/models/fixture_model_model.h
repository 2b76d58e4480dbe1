#pragma once

#include "models/zelvo_object_list_model.h"

class FixtureModel;

// The fixture types (personalities) the project stores, array 34, each shown by its stored
// name and giving its key. Filled with the fixtures list on activation.
class FixtureModelModel : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        FixtureModelKeyRole = Qt::UserRole + 2,
    };

    explicit FixtureModelModel(const ObjectListServices& services);

    void populate();
    void onFixtureModelArrayChanged(const Archive::ArrayChange<FixtureModel>& change);

    static QString displayText(Archive::ObjectId fixtureModelId);

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
};
