#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtGui/QPolygonF>
#include <QtWidgets/QMessageBox>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/scene_editing_hooks.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_preset_library.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "helper_context_test_support.h"
#include "commands/object_created_event.h"
#include "commands/operations/scene_operations.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fix_or_group_key.h"
#include "output/frame_array.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "project/preset_template_state.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/media_meta_data_provider.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "util/scheduling_event.h"

namespace scene_test {

template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

inline bitvector bits(size_t size, std::initializer_list<int64_t> ids)
{
    bitvector set(size);
    for (const int64_t id : ids)
        set.set(size_t(id));
    return set;
}

// What the scene editor and the painter were asked.
struct RecordingSceneHooks : SceneEditingHooks
{
    void editScene(int32_t sceneId) override { edited.push_back(sceneId); }
    void releaseScenes(const bitvector& scenes) override
    {
        for (size_t id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id))
            released.push_back(int32_t(id));
    }
    std::vector<int32_t> edited;
    std::vector<int32_t> released;
};

// Counts the ObjectCreatedEvents that reach the application object.
class CreatedEventCounter : public QObject
{
public:
    // Events that earlier tests left posted are delivered first, uncounted.
    CreatedEventCounter()
    {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CreatedEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    // Delivers what is posted and answers how many arrived since the last call.
    int take()
    {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), ObjectCreatedEvent::eventType());
        const int result = m_count;
        m_count = 0;
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == ObjectCreatedEvent::eventType())
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// A project with the usage index, the preset-template numbers, the Ethernet output
// settings and three spaces: a root (0-1000) holding two children side by side (B at
// 0-400, C at 500-900, both 400 high). An engine with recorded scene hooks (or, for the
// commands alone, the small editing context) and an undo manager whose commands keep the
// usage index in step; message boxes are recorded.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inContext([this] {
            UsageTracker::getOrCreateAll();
            addNewObject(PresetTemplateState::OBJECT_ID, new PresetTemplateState());
            addNewObject(EthernetOutputIntegrationSettings::OBJECT_ID, new EthernetOutputIntegrationSettings());
            root = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 1000, 1000)), -1);
            childB = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 400, 400)), root);
            childC = PellixOperations::createSpace(QPointF(500, 0), QPolygonF(QRectF(0, 0, 400, 400)), root);
        });
        buildEditingContext();
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { messages << box.text() + " " + box.informativeText(); });
    }

    void TearDown() override
    {
        Korvel::setMessageBoxRunner({});
        if (engine)
            engine->setSceneEditingHooks(nullptr);
    }

    // An application engine with the recorded scene hooks, for the tests of the classes still
    // built from one; the tests of commands alone edit through the small context instead
    // (SceneContextTest).
    virtual void buildEditingContext()
    {
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour());
        prepareTemplates(*engine->libraryServices().presetLibrary());
        engine->setSceneEditingHooks(&hooks);
    }

    // The project's preset-template numbers and templates, as the library sets them up.
    static void prepareTemplates(ZelvoPresetLibrary& library)
    {
        inContext([&] { ASSERT_TRUE(library.assignTemplateNumbers()); });
        library.addProjectTemplates();
    }

    ZelvoPresetLibrary& presetLibrary() const
    {
        return engine ? *engine->libraryServices().presetLibrary() : *ownPresets;
    }
    ZelvoSelectionManager& selectionManager() const
    {
        return engine ? *engine->editingContext().selectionManager() : context->selectionManager;
    }

    static const FlavourDefinition& flavour()
    {
        static const OrvaneFlavourDefinition definition;
        return definition;
    }

    SpaceLocation at(int32_t space, double x, double y) const
    {
        return SpaceLocation(Archive::ObjectId(space), QPointF(x, y));
    }

    // The scene's id after creating it with the operation in a committed context.
    static int32_t make(const std::function<int32_t(ZelvoOperations::TimelineBuildMap&)>& create)
    {
        int32_t id = -1;
        inContext([&] {
            ZelvoOperations::TimelineBuildMap builds;
            id = create(builds);
        });
        return id;
    }
    int32_t makeStatic(int32_t space, int32_t fade = 200)
    {
        return make([&](auto&) { return ZelvoOperations::createStaticKindScene(at(space, 10, 10), fade); });
    }
    int32_t makeDynamic(int32_t space, int32_t fade = 200)
    {
        auto presetTemplate = presetLibrary().createPresetTemplate(
            presetLibrary().numberOf(presetLibrary().defaultPresetTemplate()));
        return make([&](auto& builds) {
            return ZelvoOperations::createDynamicKindScene(at(space, 20, 20), presetTemplate.get(), builds, fade);
        });
    }
    int32_t makeTimelineScene(int32_t space)
    {
        return make([&](auto&) { return ZelvoOperations::createTimelineKindScene(at(space, 30, 30)); });
    }
    // A scheduled event that plays the scene.
    static Archive::ObjectId addSceneEvent(int32_t sceneId)
    {
        Archive::ObjectId id = 0;
        inContext([&] {
            auto event = Archive::create<Zelvo::SchedulingEvent>();
            event->targetArrayId = Zelvo::SchedulingEvent::SceneArray;
            event->targetObjectId = Archive::ObjectId(sceneId);
            id = event->objectId();
            UsageTracker::addSceneEvent(int32_t(id), sceneId);
        });
        return id;
    }
    // Adds an element rendered into a frame array of its own to the scene's timeline.
    void addFrameArrayElement(int32_t sceneId) const
    {
        inContext([&] {
            const int32_t timelineId = Archive::get<Scene>(Archive::ObjectId(sceneId))->contentId;
            auto timeline = Archive::edit<Timeline>(Archive::ObjectId(timelineId));
            auto frameArray = Archive::create<FrameArray>();
            TimelineEl el;
            el.value.setKind(219);
            el.linkedRows.insert(FixOrGroupKey::space(uint16_t(childB)));
            TimelineBuilder::Operations builds;
            PellixOperations::addTimelineElement(*timeline, el, 1000, 2000, 0, 0, -1, int32_t(frameArray->objectId()),
                                                 QStringLiteral("named"), builds);
        });
    }

    static QString staticSceneRow(const StaticScene& scene)
    {
        QStringList codes;
        for (const auto& [element, settings] : scene.look.daliValues)
            codes << QStringLiteral("%1:%2").arg(element).arg(settings.daliOption);
        return QStringLiteral("static %1 #%2 fade %3 elements %4 dali [%5]")
            .arg(scene.objectId())
            .arg(scene.userId.number())
            .arg(scene.look.fadeTime())
            .arg(scene.look.elements.size())
            .arg(codes.join(QLatin1Char(',')));
    }

    // The stored project as far as the scene commands change it, one line per object,
    // then the facts of the usage index they keep.
    std::string state() const { return stateRows().join(QLatin1Char('\n')).toStdString(); }
    QStringList stateRows() const
    {
        QStringList rows;
        for (auto it = Archive::iterate<Scene>(); it.advance();)
            rows << QStringLiteral("scene %1 #%2 '%3' type %4 in %5 at %6,%7 content %8 tags %9")
                        .arg(it.current().objectId())
                        .arg(it->userId.number())
                        .arg(it->userId.name())
                        .arg(it->type)
                        .arg(int32_t(it->location.spaceId))
                        .arg(it->location.position.x())
                        .arg(it->location.position.y())
                        .arg(it->contentId)
                        .arg(it->tags.count());
        for (auto it = Archive::iterate<StaticScene>(); it.advance();)
            rows << staticSceneRow(*it);
        for (auto it = Archive::iterate<Timeline>(); it.advance();) {
            QStringList elements;
            it->collectUsage([&](uint32_t id) {
                const auto [start, end] = it->elementTimes(id);
                elements << QStringLiteral("%1:%2-%3 f%4 r%5 fa%6 k%7 '%8'")
                                .arg(id)
                                .arg(start)
                                .arg(end)
                                .arg(it->elementFadeTime(id))
                                .arg(it->elementReleaseTime(id))
                                .arg(it->elementFrameArrayId(id))
                                .arg(it->elementData(id).kind())
                                .arg(it->elementName(id));
            });
            rows << QStringLiteral("timeline %1 #%2 length %3 options %4 fade %5 [%6]")
                        .arg(it.current().objectId())
                        .arg(it->id.number())
                        .arg(it->getLength())
                        .arg(it->options.flags, 0, 16)
                        .arg(it->lookFadeTime())
                        .arg(elements.join(QLatin1Char(' ')));
        }
        for (auto it = Archive::iterate<Cuelist>(); it.advance();)
            rows << QStringLiteral("cuelist %1").arg(it.current().objectId());
        for (auto it = Archive::iterate<FrameArray>(); it.advance();)
            rows << QStringLiteral("frame array %1").arg(it.current().objectId());
        for (auto it = Archive::iterate<Zelvo::SchedulingEvent>(); it.advance();)
            rows << QStringLiteral("event %1 plays %2").arg(it.current().objectId()).arg(it->targetObjectId);
        for (const auto& [id, number] :
             Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID)->templateNumbers)
            if (scenePresetTemplateNumber(id) >= 0)
                rows << QStringLiteral("template of scene %1: %2").arg(scenePresetTemplateNumber(id)).arg(number);
        for (const auto& entry :
             Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)->messages)
            rows << QStringLiteral("message of scene %1: %2").arg(entry.sceneId).arg(QString::fromLatin1(entry.message));
        rows << indexFacts();
        return rows;
    }

    // What the usage index says of scenes, static scenes and timelines.
    QStringList indexFacts() const
    {
        QStringList facts;
        QString numbers;
        for (const int32_t kind : {6, 14, 48})
            for (uint32_t number = 1; number <= 6; ++number)
                numbers += UsageTracker::isNumberFree(kind, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        facts << numbers;
        for (const int32_t space : {root, childB, childC}) {
            const bitvector scenes = UsageTracker::scenesInSpace(space);
            QStringList ids;
            for (size_t id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id))
                ids << QString::number(id);
            facts << QStringLiteral("space %1 [%2]").arg(space).arg(ids.join(QLatin1Char(',')));
        }
        for (int32_t timeline = 0; timeline < 6; ++timeline)
            facts << QStringLiteral("timeline %1 of %2").arg(timeline).arg(UsageTracker::sceneOfTimeline(timeline));
        for (int32_t scene = 0; scene < 6; ++scene)
            facts << QStringLiteral("events of %1: %2").arg(scene).arg(UsageTracker::eventsForScene(scene).count());
        facts << QStringLiteral("scene feature %1").arg(UsageTracker::isGuiFeatureInUse(6));
        return facts;
    }

    // The index the commands kept equals the one rebuilt from the stored project.
    void expectIndexAsRebuilt(const char* when) const
    {
        appengine_test::expectIndexAsRebuilt([this] { return indexFacts(); }, when);
    }

    // Pushes the command and checks the state after it, after an undo and after a redo,
    // that a second undo returns to the start again, and the index after each.
    void pushAndCompare(StackableCommand* command, const std::function<void()>& checkDone = {})
    {
        const std::string before = state();
        ASSERT_TRUE(undo.push(command));
        const std::string done = state();
        EXPECT_NE(done, before) << "apply changed nothing";
        expectIndexAsRebuilt("after the first run");
        if (checkDone)
            checkDone();
        undo.baseStack()->undo();
        EXPECT_EQ(state(), before) << "undo";
        undo.baseStack()->redo();
        EXPECT_EQ(state(), done) << "redo";
        undo.baseStack()->undo();
        EXPECT_EQ(state(), before) << "second undo";
        expectIndexAsRebuilt("after the undo");
        undo.baseStack()->redo();
        EXPECT_EQ(state(), done) << "second redo";
        expectIndexAsRebuilt("after the redo");
    }

    int32_t root = -1;
    int32_t childB = -1;
    int32_t childC = -1;
    QStringList messages;
    RecordingSceneHooks hooks;

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<ZelvoAppEngine> engine;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    std::unique_ptr<MediaMetaDataProvider> ownMediaMetaData;
    std::unique_ptr<ZelvoPresetLibrary> ownPresets;
    UndoManager undo;
};

// The commands edit through an editing context of their own, without an application engine;
// the preset library stands alone.
class SceneContextTest : public SceneTest
{
protected:
    void buildEditingContext() override
    {
        context = std::make_unique<helper_context_test::EditingContextFixture>();
        ownMediaMetaData = std::make_unique<MediaMetaDataProvider>();
        ownPresets = std::make_unique<ZelvoPresetLibrary>(*ownMediaMetaData);
        prepareTemplates(*ownPresets);
    }
    const EditingContext& editing() const { return context->editing; }
};

} // namespace scene_test
