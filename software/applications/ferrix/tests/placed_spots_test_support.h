#pragma once

#include <vector>

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtGui/QPolygonF>
#include <QtWidgets/QApplication>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "commands/operations/fixture_patch_operations.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "property_models/fixture_property_model.h"
#include "ru_dev/operations/fixture_operations.h"
#include "ru_dev/operations/space_operations.h"

// Fixtures placed in a grid, a project of many spots each placed twice in one space, and a
// watch on the properties pane's paints: what the pane's selection test and its benchmarks
// both measure with.
namespace placed_spots {

// Fixtures of one type placed once each in a space of their own, in a grid of 50 a row.
struct PlacedInGrid
{
    std::vector<QPoint> positions;
    PellixOperations::InstancePlacement placement;
    PellixOperations::FixtureCreation creation;
};

// In the caller's open edit, after the type of the key is made: one 10 x 10 m space and
// `count` fixtures of the type, numbered from 1, placed in it 150 mm apart in rows of 50.
inline PlacedInGrid placeInGrid(int count, const FixtureModelKey& key)
{
    PlacedInGrid grid;
    grid.placement.spaceId = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 10000, 10000)), -1);
    for (int i = 0; i < count; ++i)
        grid.positions.emplace_back(100 + (i % 50) * 150, 100 + (i / 50) * 150);
    PellixOperations::FixtureDescription description;
    ZelvoOperations::describeFixtureType(key, description);
    description.userNumber = 1;
    PellixOperations::TimelineBuildMap builds;
    PellixOperations::createFixtures(grid.creation, grid.positions, description, grid.placement, {}, builds);
    return grid;
}

// In the caller's open edit, after the usage index is made: a one-element, three-channel
// LED spot type of the key, one space, and `count` spots of it in a grid of 50 a row, each
// placed a second time beside the first.
inline void addSpotsPlacedTwice(int count, const FixtureModelKey& key)
{
    auto type = Archive::create<FixtureModel>();
    type->spec.key = key;
    type->spec.name = QStringLiteral("Spot");
    type->spec.modelClass = ModelClassLed;
    type->elements.resize(1);
    type->elements[0].patchPoints = {PatchPointData(0, 3)};
    UsageTracker::updateFixtureModel(*type);
    const PlacedInGrid grid = placeInGrid(count, key);
    for (size_t i = 0; i < grid.creation.fixtures.size(); ++i)
        PellixOperations::createFixtureInstance(grid.creation.fixtures[i].fixtureId,
                                                grid.positions[i] + QPointF(40, 40), grid.placement);
}

// Every fixture of the current project, as a selection.
inline SelectionManager::Bits allFixtures()
{
    SelectionManager::Bits fixtures(FixturePropertyModel::FIXTURE_BITS);
    for (auto it = Archive::iterate<Fixture>(); it.advance();)
        fixtures.set(it.current().objectId());
    return fixtures;
}

// Notes every paint of the watched widget.
class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the watched widget has painted; false if it never did.
inline bool processUntilPainted(const PaintWatcher& watcher)
{
    // Each round handles what the one before posted; a handful suffice.
    constexpr int ROUNDS = 1000;
    for (int round = 0; round < ROUNDS && !watcher.painted; ++round)
        QApplication::processEvents();
    return watcher.painted;
}

} // namespace placed_spots
