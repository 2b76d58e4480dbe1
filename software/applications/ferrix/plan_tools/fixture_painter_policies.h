#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>

#include "plan_tools/fixture_painter.h"
#include "stream/bitvector.h"

// A fixture instance cloned into its own space, by clicks.
class CloneFixturePainterPolicy : public FixturePainterPolicy
{
public:
    CloneFixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                              const FixturePainter& painter, int32_t instanceId);

    void updateMode() override {}
    int dropAction() const override;
    void drop(const QPointF& position) override;
    void cancel() override;
    const FixtureModelKey* fixtureModelKey() const override { return nullptr; }
    const std::vector<int32_t>* fixtureIds() const override { return nullptr; }
    void createPreviews() override;
    void activated() override;
    void updateTexts() override;
    int32_t fixedSpace() const override { return m_spaceId; }
    QPointF track(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>& change) const override;

    int32_t sourceInstance() const { return m_instanceId; }

private:
    int32_t m_instanceId;
    int32_t m_fixtureId = -1;
    int32_t m_spaceId = -1;
};

// The fixtures selected in the browser, dragged onto the patch.
class FromBrowserFixturePainterPolicy : public FixturePainterPolicy
{
public:
    FromBrowserFixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                                    const FixturePainter& painter);

    void updateMode() override {}
    int dropAction() const override { return 1; }
    void drop(const QPointF&) override {}
    void cancel() override;
    const FixtureModelKey* fixtureModelKey() const override { return nullptr; }
    const std::vector<int32_t>* fixtureIds() const override { return &m_fixtureIds; }
    bool canPatchTo(uint16_t kind) const override;
    void createPreviews() override {}
    void activated() override;
    void updateTexts() override;
    QPointF track(const QPointF& position, Qt::KeyboardModifiers) override { return position; }
    bool endsOnFixtureChange(const Archive::ArrayChange<Fixture>& change) const override;

private:
    std::vector<int32_t> m_fixtureIds;
};

// The selected fixture instances dragged on the canvas: moved, copied (Control), moved
// into another space, or dropped on an instance to take its place.
class FromCanvasFixturePainterPolicy : public FixturePainterPolicy
{
public:
    enum Mode : int { None = 0, Replace = 1, Copy = 2, Reparent = 3, Move = 4 };

    FromCanvasFixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                                   const FixturePainter& painter, const QPointF& origin);

    void updateMode() override;
    int dropAction() const override;
    void drop(const QPointF& position) override;
    void cancel() override;
    const FixtureModelKey* fixtureModelKey() const override { return nullptr; }
    const std::vector<int32_t>* fixtureIds() const override { return &m_fixtureIds; }
    bool canPatchTo(uint16_t kind) const override;
    void createPreviews() override;
    void activated() override;
    void updateTexts() override;
    int32_t fixedSpace() const override;
    QPointF track(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool canReplace(int32_t instanceId) const override;
    bool endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>& change) const override;
    void insideSceneChanged(bool inside) override;

    int mode() const { return m_mode; }
    int32_t commonSpace() const { return m_commonSpace; }
    bool wholeFixtures() const { return m_wholeFixtures; }
    bool copying() const { return m_copy; }

private:
    // The dragged instances' canvas items faded while the drop would move them.
    void refreshDraggedItems();

    QPointF m_origin;
    bitvector m_instances;
    std::vector<int32_t> m_fixtureIds;
    int32_t m_commonSpace = -1;
    bool m_wholeFixtures = true;
    bool m_copy = false;
    int m_mode = None;
};

// A fixture type of the library painted onto the canvas: a new fixture in a space, a new
// type for a fixture with one instance, or a new fixture in place of an instance.
class FromLibraryFixturePainterPolicy : public FixturePainterPolicy
{
public:
    enum Mode : int { None = 0, Create = 1, ChangeType = 2, ReplaceWithNew = 3 };

    FromLibraryFixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                                    const FixturePainter& painter, FixtureModelKey key, bool dragging);

    void updateMode() override;
    int dropAction() const override;
    void drop(const QPointF& position) override;
    void cancel() override;
    const FixtureModelKey* fixtureModelKey() const override { return &m_key; }
    const std::vector<int32_t>* fixtureIds() const override { return nullptr; }
    bool canPatchTo(uint16_t kind) const override;
    void createPreviews() override;
    void activated() override;
    void updateTexts() override;
    QPointF track(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool canReplace(int32_t) const override { return true; }
    bool endsOnFixtureModelChange(const Archive::ArrayChange<FixtureModel>& change) const override;
    void insideSceneChanged(bool inside) override;

    int mode() const { return m_mode; }
    bool dragging() const { return m_dragging; }

private:
    FixtureModelKey m_key;
    bool m_dragging;
    int m_mode = None;
    // The pointer is over the canvas but in no space, where a click creates nothing.
    bool m_outsidePlan = false;
};

// A fixture of the patch (or the fixture list) dragged onto the canvas: placed (a clone
// when it already has a space), given to another fixture's instance, or lending its patch
// to another fixture.
class FromPatchFixturePainterPolicy : public FixturePainterPolicy
{
public:
    enum Mode : int { None = 0, SetAddress = 1, Replace = 2, Add = 3 };

    FromPatchFixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                                  const FixturePainter& painter, int32_t fixtureId);

    void updateMode() override;
    int dropAction() const override;
    void drop(const QPointF& position) override;
    void cancel() override;
    const FixtureModelKey* fixtureModelKey() const override { return nullptr; }
    const std::vector<int32_t>* fixtureIds() const override { return &m_fixtureIds; }
    bool canPatchTo(uint16_t kind) const override;
    void createPreviews() override;
    void activated() override;
    void updateTexts() override;
    int32_t fixedSpace() const override { return m_spaceId; }
    QPointF track(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool canReplace(int32_t instanceId) const override;
    bool endsOnFixtureChange(const Archive::ArrayChange<Fixture>& change) const override;
    void insideSceneChanged(bool inside) override;

    int mode() const { return m_mode; }
    int32_t fixtureSpace() const { return m_spaceId; }

private:
    int32_t fixture() const { return m_fixtureIds.front(); }

    std::vector<int32_t> m_fixtureIds;
    int32_t m_spaceId = -1;
    int m_mode = None;
};
