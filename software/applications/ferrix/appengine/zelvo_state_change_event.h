#pragma once

#include <QtCore/QEvent>

// The events that drive the editor's modes. Components never enter a mode themselves:
// they post one of these to the state machine and its transitions decide. Each kind is
// one instance of the template, told apart by its name constant, and owns one event type
// number, registered with Qt the first time the kind's type() is asked for (a function
// static, so the registration is made once even when several threads ask first) and the
// same for the rest of the process. An event carries nothing but its type.
template <const char* Kind>
class ZelvoStateChangeEvent : public QEvent
{
public:
    ZelvoStateChangeEvent() : QEvent(type()) {}

    static QEvent::Type type()
    {
        static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
};

// The name constants only tell the template's instances apart; nothing reads them.
namespace ZelvoStateEventKind {
inline constexpr char OpenProject[] = "OpenProject";
inline constexpr char CloseProject[] = "CloseProject";
inline constexpr char ExitPainter[] = "ExitPainter";
inline constexpr char ExitCurrentMode[] = "ExitCurrentMode";
inline constexpr char SwitchContext[] = "SwitchContext";
inline constexpr char ActivateFixturePainter[] = "ActivateFixturePainter";
inline constexpr char DeactivateFixturePainter[] = "DeactivateFixturePainter";
inline constexpr char ActivateFixtureArrayPainter[] = "ActivateFixtureArrayPainter";
inline constexpr char ActivateRectangleFixtureArrayPainter[] = "ActivateRectangleFixtureArrayPainter";
inline constexpr char ActivateCircleFixtureArrayPainter[] = "ActivateCircleFixtureArrayPainter";
inline constexpr char CommitAndCompleteFixtureArrayPainter[] = "CommitAndCompleteFixtureArrayPainter";
inline constexpr char EndingFixtureArrayPainter[] = "EndingFixtureArrayPainter";
inline constexpr char CompleteArrayPainting[] = "CompleteArrayPainting";
inline constexpr char StartMovingFixtures[] = "StartMovingFixtures";
inline constexpr char FinishMovingFixtures[] = "FinishMovingFixtures";
inline constexpr char StartMovingScenes[] = "StartMovingScenes";
inline constexpr char FinishMovingScenes[] = "FinishMovingScenes";
inline constexpr char StartMovingStations[] = "StartMovingStations";
inline constexpr char FinishMovingStations[] = "FinishMovingStations";
inline constexpr char ActivateScenePainter[] = "ActivateScenePainter";
inline constexpr char DeactivateScenePainter[] = "DeactivateScenePainter";
inline constexpr char ActivateStationPainter[] = "ActivateStationPainter";
inline constexpr char DeactivateStationPainter[] = "DeactivateStationPainter";
inline constexpr char ActivateSpacePainter[] = "ActivateSpacePainter";
inline constexpr char DeactivateSpacePainter[] = "DeactivateSpacePainter";
inline constexpr char ActivateRectangleSpacePainter[] = "ActivateRectangleSpacePainter";
inline constexpr char ActivateFreeformSpacePainter[] = "ActivateFreeformSpacePainter";
inline constexpr char ResetSpacePainter[] = "ResetSpacePainter";
inline constexpr char ActivateSpaceEditor[] = "ActivateSpaceEditor";
inline constexpr char DeactivateSpaceEditor[] = "DeactivateSpaceEditor";
inline constexpr char ActivateSceneEditor[] = "ActivateSceneEditor";
inline constexpr char DeactivateSceneEditor[] = "DeactivateSceneEditor";
inline constexpr char ActivateTimelineElementPainter[] = "ActivateTimelineElementPainter";
inline constexpr char DeactivateTimelineElementPainter[] = "DeactivateTimelineElementPainter";
inline constexpr char ActivateFixtureSamplerEditor[] = "ActivateFixtureSamplerEditor";
inline constexpr char DeactivateFixtureSamplerEditor[] = "DeactivateFixtureSamplerEditor";
inline constexpr char ActivateFixtureOrderEditor[] = "ActivateFixtureOrderEditor";
inline constexpr char DeactivateFixtureOrderEditor[] = "DeactivateFixtureOrderEditor";
inline constexpr char ActivateProjectSimulation[] = "ActivateProjectSimulation";
inline constexpr char DeactivateProjectSimulation[] = "DeactivateProjectSimulation";
} // namespace ZelvoStateEventKind

using OpenProjectEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::OpenProject>;
using CloseProjectEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::CloseProject>;
using ExitPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ExitPainter>;
using ExitCurrentModeEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ExitCurrentMode>;
using SwitchContextEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::SwitchContext>;
using ActivateFixturePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateFixturePainter>;
using DeactivateFixturePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateFixturePainter>;
using ActivateFixtureArrayPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateFixtureArrayPainter>;
using ActivateRectangleFixtureArrayPainterEvent =
    ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateRectangleFixtureArrayPainter>;
using ActivateCircleFixtureArrayPainterEvent =
    ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateCircleFixtureArrayPainter>;
using CommitAndCompleteFixtureArrayPainterEvent =
    ZelvoStateChangeEvent<ZelvoStateEventKind::CommitAndCompleteFixtureArrayPainter>;
using EndingFixtureArrayPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::EndingFixtureArrayPainter>;
using CompleteArrayPaintingEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::CompleteArrayPainting>;
using StartMovingFixturesEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::StartMovingFixtures>;
using FinishMovingFixturesEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::FinishMovingFixtures>;
using StartMovingScenesEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::StartMovingScenes>;
using FinishMovingScenesEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::FinishMovingScenes>;
using StartMovingStationsEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::StartMovingStations>;
using FinishMovingStationsEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::FinishMovingStations>;
using ActivateScenePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateScenePainter>;
using DeactivateScenePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateScenePainter>;
using ActivateStationPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateStationPainter>;
using DeactivateStationPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateStationPainter>;
using ActivateRectangleSpacePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateRectangleSpacePainter>;
using ActivateFreeformSpacePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateFreeformSpacePainter>;
using ResetSpacePainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ResetSpacePainter>;
using ActivateSpaceEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateSpaceEditor>;
using ActivateSceneEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateSceneEditor>;
using DeactivateSceneEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateSceneEditor>;
using ActivateTimelineElementPainterEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateTimelineElementPainter>;
using DeactivateTimelineElementPainterEvent =
    ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateTimelineElementPainter>;
using ActivateFixtureSamplerEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateFixtureSamplerEditor>;
using DeactivateFixtureSamplerEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateFixtureSamplerEditor>;
using DeactivateFixtureOrderEditorEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateFixtureOrderEditor>;
using ActivateProjectSimulationEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::ActivateProjectSimulation>;
using DeactivateProjectSimulationEvent = ZelvoStateChangeEvent<ZelvoStateEventKind::DeactivateProjectSimulation>;

// The type number of a kind; also for the four kinds that state actions post as plain
// QEvents and that have no event class (ActivateSpacePainter, DeactivateSpacePainter,
// DeactivateSpaceEditor, ActivateFixtureOrderEditor).
template <const char* Kind>
QEvent::Type zelvoStateEventType()
{
    return ZelvoStateChangeEvent<Kind>::type();
}
