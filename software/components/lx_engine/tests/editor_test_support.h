/*
 * Gives each test a fresh database and replaces the editor's selection and engine with objects
 * that a test can steer and read back. Records go in through addObject, either directly or by way
 * of the fixture helpers, which also fill in the links between records. The recorders collect what
 * the editor emits, and RecordingEngine writes the calls it gets to a log that the test owns, so a
 * test acts on the editor first and compares the collected values afterwards.
 */
#pragma once

// A small project database with functions, fixture types, fixtures and their elements,
// placements, scenes and stations, for the look editor's tests.

#include <gtest/gtest.h>

#include <vector>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/database.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "editor/editor.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "scenes/scene.h"
#include "stations/station.h"

namespace editor_test {

// Stores a heap copy of the value in the array that T::ARRAY_ID selects, so later changes to the
// caller's object don't reach the database. T therefore needs that constant and a copy
// constructor.
template <class T>
Archive::ObjectId addObject(const T& value, Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    auto object = Archive::ObjectPtr<T>::fromNewObject(new T(value));
    Archive::add(T::ARRAY_ID, id, object);
    return id;
}

inline Parameter makeParameter(std::vector<ParamRange> ranges, uint16_t defaultValue = 0)
{
    Parameter p;
    p.type = Ltp8Bit;
    p.patchOffset = 0;
    p.defaultValue = defaultValue;
    p.ranges = std::move(ranges);
    return p;
}

class EditorDatabase : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, but gtest still runs TearDown, so a database
    // left behind is cleared and fails one test rather than all that follow.
    void SetUp() override
    {
        ASSERT_EQ(Archive::currentDatabase(), Archive::NO_DATABASE) << "a test left a database behind";
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("EditorTest");
        // The ids have to agree with the ARRAY_ID of the types stored through addObject. Id 3 and
        // its size of 2000 also reappear in FakeSelection, so change them together.
        m_databaseId = Archive::createDatabase(descriptor,
                                               {{1, Archive::ArrayDescriptor::Binary, QStringLiteral("functions"), 256},
                                                {2, Archive::ArrayDescriptor::Binary, QStringLiteral("fixtures"), 2000},
                                                {3, Archive::ArrayDescriptor::Binary, QStringLiteral("elements"), 2000},
                                                {4, Archive::ArrayDescriptor::Binary, QStringLiteral("instances"), 4000},
                                                {34, Archive::ArrayDescriptor::Binary, QStringLiteral("types"), 500},
                                                {UsageRecordIds::ARRAY, Archive::ArrayDescriptor::Binary,
                                                 QStringLiteral("project objects"), 64},
                                                {45, Archive::ArrayDescriptor::Binary, QStringLiteral("spaces"), 30},
                                                {48, Archive::ArrayDescriptor::Binary, QStringLiteral("scenes"), 500},
                                                {50, Archive::ArrayDescriptor::Binary, QStringLiteral("stations"), 100},
                                                {-1, 0, QString(), 0}});
        // The usage index, empty, as after activating a project without placements.
        Archive::EditContext context;
        // The index is created in a context of its own, committed before the test body starts; a
        // test opens another one for its own records.
        UsageTracker::getOrCreateAll();
        context.commit();
    }

    void TearDown() override
    {
        // Destroying one database can leave another one current, so this repeats until none is
        // left, which is the state SetUp checks for.
        while (Archive::databaseExists(Archive::CURRENT_DATABASE))
            Archive::destroyDatabase(Archive::CURRENT_DATABASE);
    }

    // A fixture type of `elements` copies of the element entry.
    static FixtureModel makeModel(const FixtureModelElement& entry, size_t elements, uint32_t keyWord = 0x1234)
    {
        FixtureModel model;
        for (size_t i = 0; i < elements; ++i) {
            model.elements.push_back(entry);
            // The position replaces whatever index the entry had: three copies get 0, 1 and 2.
            // Everything else stays equal to the entry.
            model.elements.back().index = uint16_t(i);
        }
        model.spec.key = FixtureModelKey(keyWord);
        return model;
    }

    // Adds a fixture of the type with one element per element entry, the elements at the
    // given ids (inside an open edit context). Returns the fixture id.
    static Archive::ObjectId addFixture(Archive::ObjectId fixtureId, Archive::ObjectId typeId,
                                        const std::vector<Archive::ObjectId>& elementIds, int32_t effectOrder = -1,
                                        uint8_t daliType = Fixture::NOT_DALI)
    {
        Fixture fixture;
        fixture.fixtureType = typeId;
        fixture.elementIds = elementIds;
        fixture.effectOrder = effectOrder;
        fixture.daliColourType = daliType;
        addObject(fixture, fixtureId);
        // The link has to hold in both directions. With fixture 5 and element ids {10, 11}, the
        // fixture lists both ids, element 10 is set to (5, 0) and element 11 to (5, 1). Nothing
        // here compares the number of ids with the elements of the type, so the caller keeps them
        // equal.
        for (size_t i = 0; i < elementIds.size(); ++i) {
            FixtureElement element;
            element.set(fixtureId, uint32_t(i));
            addObject(element, elementIds[i]);
        }
        return fixtureId;
    }

    // Places the fixture and records the placement in the usage index, as a committed
    // edit of the application does (inside an open edit context).
    static Archive::ObjectId addInstance(Archive::ObjectId id, Archive::ObjectId fixtureId, Archive::ObjectId spaceId)
    {
        FixtureInstance instance;
        instance.fixtureId = fixtureId;
        instance.location.spaceId = spaceId;
        addObject(instance, id);
        // The tracker gets the instance as read back from the archive, not the local one, so this
        // has to come after addObject and needs an explicit, valid id.
        UsageTracker::updateFixtureInstance(*Archive::getCurrent<FixtureInstance>(id));
        return id;
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

// Records the arguments of every emission of a signal.
template <class Arg>
struct Recorder
{
    template <class Signal>
    Recorder(Editor* editor, Signal signal)
    {
        // The lambda holds this, and no context object ends the connection with the recorder. Keep
        // the recorder in place, uncopied, for as long as the editor can emit the signal.
        QObject::connect(editor, signal, [this](Arg v) { values.push_back(v); });
    }
    int count() const { return int(values.size()); }
    std::vector<Arg> values;
};

// For signals whose arguments don't matter: Qt lets a slot take fewer arguments than the signal
// has. The lifetime rule of Recorder applies here too.
struct CountRecorder
{
    template <class Signal>
    CountRecorder(Editor* editor, Signal signal)
    {
        QObject::connect(editor, signal, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

class FakeSelection : public EditorSelectionSource
{
public:
    // Only the elements array has a selection; for other arrays the result is an empty bitvector.
    bitvector selection(int32_t arrayId) const override { return arrayId == 3 ? elements : bitvector(); }
    void select(std::initializer_list<size_t> ids)
    {
        // Starting from a new bitvector makes each call replace the former selection instead of
        // adding to it. Ids are expected below 2000.
        elements = bitvector(2000);
        for (size_t id : ids)
            elements.set(id);
    }
    bitvector elements = bitvector(2000);
};

// Kept apart from the engine so that the test holds it and can read it whoever owns the engine.
struct EngineLog
{
    std::vector<QString> calls;
    std::vector<Look> looks;
};

class RecordingEngine : public EditorEngine
{
public:
    explicit RecordingEngine(EngineLog& log) : m_log(log) {}
    void clearPreview() override { m_log.calls.push_back("clear"); }
    void setPreviewSpace(int32_t id) override { m_log.calls.push_back(QString("space %1").arg(id)); }
    void previewLook(const Look& look, bool complete) override
    {
        // Each preview adds one entry to both lists, so the nth look belongs to the nth "complete"
        // or "partial" among the calls.
        m_log.calls.push_back(complete ? "complete" : "partial");
        m_log.looks.push_back(look);
    }
    void waitForEngine() override { m_log.calls.push_back("wait"); }
    // Reports the same output, value 200 and in the look, for whatever element is asked, and
    // leaves no trace in the log.
    bool elementOutput(int32_t, int32_t, ParamState& state) override
    {
        state.flags = ParamState::InLook;
        state.value = 200;
        state.effectKind = 0;
        return true;
    }
    std::pair<uint16_t, bool> elementParameterOutput(int32_t, int32_t) override { return {0, false}; }

private:
    // A reference, so the log has to outlive the engine.
    EngineLog& m_log;
};

// A reference to a copy of the look, as a provider without a stored owner gives one.
inline LookReference referenceTo(const Look& look)
{
    // The shared pointer owns its own copy, so the argument may change or go away; the accessor
    // hands that copy back unchanged.
    return LookReference::make(std::make_shared<const Look>(look), [](const Look& l) -> const Look& { return l; });
}

} // namespace editor_test
