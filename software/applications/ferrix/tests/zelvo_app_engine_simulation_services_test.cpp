// The application engine's tests of the simulation.
#include "zelvo_app_engine_test_support.h"

namespace zelvo_app_engine_test {

TEST_F(ActiveProjectTest, DeactivationClosesEveryStationSimulation)
{
    ProgressHandler progress(nullptr, nullptr, nullptr);
    engine->activateProject(project, projectFolder(), progress);
    const auto model = StationLibrary::readModelFile(QStringLiteral(":/station_models/touch5.json"));
    ASSERT_TRUE(model.has_value());
    Archive::ObjectId stationId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(TouchStation::create(*model).release());
        // The call fills in stationId, which the simulation calls below use.
        Archive::add(TouchStation::ARRAY_ID, stationId, handle);
        context.commit();
    }
    StationSimulationManager* stations = engine->simulationServices().stationSimulationManager();
    stations->openStation(int(stationId));
    QPointer<QWidget> window = stations->window(int(stationId));
    ASSERT_TRUE(window);
    engine->deactivateProject(progress);
    EXPECT_EQ(stations->simulationCount(), 0u);
    // No event loop runs between the close and this line, so a window given to deleteLater would
    // still exist. Sending the deferred deletions by hand destroys it, and the QPointer then turns
    // null. The simulation count above is already zero before that, as it does not depend on the
    // widget's destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace zelvo_app_engine_test
