/*
 * Drives the engine's interaction registry from source to sink. A binding joins a source key to a
 * target key; the registry matches bindings with the registered sources and sinks, and propagate()
 * takes the value of a changed source and applies it to the sinks bound to it. LevelSource and
 * LevelSink stand at the two ends and record what passes, while LogLines catches the log lines.
 * Most tests add endpoints by hand and then call loadBindings() or processBindingChanges(); the
 * edit test relies on commits and frames instead.
 */
#include <gtest/gtest.h>

#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "os/log_dispatch.h"
#include "interactions/engine_endpoints.h"
#include "playback/interaction_registry.h"
#include "space_test_support.h"

namespace interaction_registry_test {

using space_test::SpaceRig;

// Serves for source and target keys alike: both ends use the same property and object type, so
// only the space number tells a test's endpoints apart.
InteractionPropertyKey masterKey(uint32_t space)
{
    return InteractionPropertyKey(LombaIntegration::intensityMasterPropertyId, 45, space);
}

class LevelSource : public InteractionSource
{
public:
    explicit LevelSource(uint32_t space) : InteractionSource(masterKey(space)) {}
    // Overwrites a value that has not been taken yet, so two calls before a propagate() leave one
    // change with the later value.
    void set(double level)
    {
        value = level;
        changed = true;
    }
    bool hasChanged() const override { return changed; }
    // Clears the flag as it hands the value over; otherwise a second propagate() would take the
    // same value again.
    InteractionValue takeValue(QStringList& explanation) override
    {
        changed = false;
        ++taken;
        appendExplanation(explanation, QStringLiteral("Source moved"));
        return InteractionValue::level(value);
    }
    double value = 0;
    bool changed = false;
    int taken = 0;
};

// Writes its name and value to a log that the test's sinks share, so the order across sinks is
// seen as well. std::to_string gives six decimals: 0.5 at sink a becomes "a 0.500000".
class LevelSink : public InteractionSink
{
public:
    LevelSink(uint32_t space, std::vector<std::string>& log, std::string name)
        : InteractionSink(masterKey(space)), m_log(log), m_name(std::move(name))
    {
    }
    void apply(const InteractionValue& value, QStringList& explanation) override
    {
        m_log.push_back(m_name + " " + std::to_string(value.fraction));
        appendExplanation(explanation, QString::fromStdString(m_name + " set"));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Collects interaction log lines for as long as it lives. The constructor registers this object's
// address, so the object must stay in place until the destructor removes it.
struct LogLines
{
    LogLines() { addLogSink(sink()); }
    ~LogLines() { removeLogSink(sink()); }
    // Category 4, severity 2.
    static constexpr int32_t kInteractionLevel = 4 * 8 + 2 + 130;
    static void receive(int32_t level, int64_t, const char* text, void* self)
    {
        if (level == kInteractionLevel)
            static_cast<LogLines*>(self)->lines.emplace_back(text);
    }
    // Used for both registration and removal, so that both pass the same function and address.
    LogSink sink() { return LogSink{&LogLines::receive, this}; }
    std::vector<std::string> lines;
};

Archive::ObjectId addBinding(SpaceRig& rig, uint32_t from, uint32_t to)
{
    auto* binding = new InteractionBinding;
    binding->setSourceKey(masterKey(from));
    binding->setTargetKey(masterKey(to));
    return rig.project.addObject(binding);
}

TEST(InteractionRegistry, EveryTargetOfAChangedSourceGetsItsLatestValueOnce)
{
    SpaceRig rig;
    const auto first = addBinding(rig, 20, 21);
    addBinding(rig, 20, 22);
    (void)first;
    InteractionRegistry& registry = rig.engine.interactions();
    std::vector<std::string> applied;
    auto source = std::make_shared<LevelSource>(20);
    registry.addSource(source);
    registry.addSink(std::make_shared<LevelSink>(21, applied, "a"));
    registry.addSink(std::make_shared<LevelSink>(22, applied, "b"));
    registry.addSink(std::make_shared<LevelSink>(22, applied, "duplicate"));
    registry.loadBindings();
    // The two bindings share source 20, so they merge into one entry with two targets. The second
    // sink for key 22 gets no place; the one added first stays.
    ASSERT_EQ(registry.bindings().size(), 1u);
    ASSERT_EQ(registry.bindings().front().targets.size(), 2u);

    LogLines log;
    // 0.25 is overwritten before the first propagate(), so only 0.5 arrives. The second
    // propagate() finds no change, and taken stays 1 although two sinks were served.
    source->set(0.25);
    source->set(0.5);
    registry.propagate();
    registry.propagate();
    EXPECT_EQ(source->taken, 1);
    EXPECT_EQ(applied, (std::vector<std::string>{"a 0.500000", "b 0.500000"}));
    // The source's sentence opens the line of each target, but what one sink adds must not run
    // into the next line: the line of b has no "a set."
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Source moved. a set.\n", "Source moved. b set.\n"}));
}

TEST(InteractionRegistry, ABindingWorksAgainOnceItsWithdrawnSinkReturns)
{
    SpaceRig rig;
    addBinding(rig, 20, 21);
    InteractionRegistry& registry = rig.engine.interactions();
    std::vector<std::string> applied;
    auto source = std::make_shared<LevelSource>(20);
    auto sink = std::make_shared<LevelSink>(21, applied, "a");
    registry.addSource(source);
    registry.addSink(sink);
    registry.loadBindings();
    // Without its only sink the binding leaves the list, and the registry notes that a rebuild is
    // due.
    registry.removeSink(sink);
    EXPECT_TRUE(registry.bindings().empty());
    EXPECT_TRUE(registry.rebuildNeeded());
    auto again = std::make_shared<LevelSink>(21, applied, "again");
    registry.addSink(again);
    // The change list is empty, so it is the pending rebuild that makes this call join the binding
    // to the new sink.
    registry.processBindingChanges({});
    source->set(1.0);
    registry.propagate();
    EXPECT_EQ(applied, (std::vector<std::string>{"again 1.000000"}));
}

TEST(InteractionRegistry, EditedBindingsFollowTheChangePass)
{
    SpaceRig rig;
    const auto first = rig.addSpace();
    const auto second = rig.addSpace();
    rig.place(0, first);
    rig.place(1, second);
    rig.load();
    rig.engine.loadInteractionBindings();
    EXPECT_TRUE(rig.engine.interactions().bindings().empty());

    // The master of the first space drives the master of the second.
    rig.commit([&] {
        auto binding = Archive::create<InteractionBinding>(rig.project.database);
        binding->setSourceKey(masterKey(first));
        binding->setTargetKey(masterKey(second));
    });
    // The frame gives the engine the change pass in which it picks up the committed binding.
    rig.frames(1);
    ASSERT_EQ(rig.engine.interactions().bindings().size(), 1u);
    // Starts after the binding is in place, so lines written before the master moves don't count.
    LogLines log;
    rig.engine.setIntensityMaster(GroupFaderKeys::forSpace(first), rig.engine.engineTime(), 0x8000, 0, 0);
    rig.frames(3);
    // The endpoints read and act through PlaybackAPI, on the process's engine; the log line
    // shows that the source's change went through the binding to the sink.
    ASSERT_EQ(log.lines.size(), 1u) << "one line per target";
    EXPECT_NE(log.lines.front().find(" intensity master changed to "), std::string::npos) << log.lines.front();
    EXPECT_NE(log.lines.front().find(". Setting "), std::string::npos) << log.lines.front();

    rig.commit([&] {
        // Id 0 is the binding created above, the first in this project.
        Archive::remove(InteractionBinding::ARRAY_ID, Archive::get(InteractionBinding::ARRAY_ID, 0));
    });
    rig.frames(1);
    EXPECT_TRUE(rig.engine.interactions().bindings().empty());
}

TEST(InteractionRegistry, InvalidBindingsAndMissingEndpointsStayInert)
{
    SpaceRig rig;
    auto* same = new InteractionBinding;
    same->setSourceKey(masterKey(20));
    same->setTargetKey(masterKey(20));
    rig.project.addObject(same);
    addBinding(rig, 20, 23);
    InteractionRegistry& registry = rig.engine.interactions();
    // The test adds a source but no sink, so neither the binding of key 20 to itself nor the one
    // from 20 to 23 has an end to deliver to. Both must simply stay out of the list.
    registry.addSource(std::make_shared<LevelSource>(20));
    registry.loadBindings();
    EXPECT_TRUE(registry.bindings().empty());
}

} // namespace interaction_registry_test
