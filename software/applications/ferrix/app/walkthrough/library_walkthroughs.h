#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QMetaObject>
#include <QtCore/QUuid>

#include "appengine/walkthrough/walkthrough.h"
#include "appengine/walkthrough/walkthrough_host.h"
#include "archive/archive_ids.h"

class QAbstractState;
class ZelvoStateMachine;

namespace Archive {
class ArrayTransponder;
} // namespace Archive

// The guidance walkthroughs that the Home tab offers and the suggestions point at. Each
// holds the host its runs and steps reach, is available only while the editor idles in its selection mode (some
// also need project data) and runs a fixed list of steps.

// --- Availability ---------------------------------------------------------------------------------

// Available while the editor's selection mode is active; says so on every entry and exit.
class SelectStateAvailability : public WalkthroughAvailability
{
    Q_OBJECT

public:
    explicit SelectStateAvailability(ZelvoStateMachine* machine);

    bool isAvailable() const override;

protected:
    bool selectActive() const;
    void announce() { emit availabilityChanged(isAvailable()); }

private:
    QAbstractState* m_select = nullptr;
};

class AddSceneAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

class AddSpaceAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

class ScheduleEventAvailability : public SelectStateAvailability
{
    Q_OBJECT
public:
    using SelectStateAvailability::SelectStateAvailability;
};

// Also needs an object of one array in the project's database: follows the project as it
// opens and closes and every change of that array.
class ProjectDataAvailability : public SelectStateAvailability
{
    Q_OBJECT

public:
    ProjectDataAvailability(Archive::ArrayId arrayId, ZelvoStateMachine* machine);
    ~ProjectDataAvailability() override;

    bool isAvailable() const override;

    virtual void onProjectOpened();
    virtual void onProjectClosed();

protected:
    Archive::DatabaseId database() const { return m_database; }

private:
    Archive::ArrayId m_arrayId;
    Archive::DatabaseId m_database = -1;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

// A fixture type in the project.
class AddFixtureAvailability : public ProjectDataAvailability
{
    Q_OBJECT
public:
    explicit AddFixtureAvailability(ZelvoStateMachine* machine);
};

// A fixture placed on the canvas.
class PatchFixtureAvailability : public ProjectDataAvailability
{
    Q_OBJECT
public:
    explicit PatchFixtureAvailability(ZelvoStateMachine* machine);
};

// --- Walkthroughs ---------------------------------------------------------------------------------

// A run of the steps that the makers build one at a time.
class GuidanceSequence : public WalkthroughSequence
{
    Q_OBJECT

public:
    using StepMaker = std::function<WalkthroughStep*(const WalkthroughHost&)>;

    GuidanceSequence(const WalkthroughHost& host, QString title, std::vector<StepMaker> steps, bool navigable);

    QString title() const override { return m_title; }
    WalkthroughStep* createStep(uint64_t index) override;

protected:
    const WalkthroughHost& host() const { return m_host; }
    // The first canvas, fitted to the project.
    void zoomCanvasToFit() const;
    // The painter panel's popovers closed, then the canvas fitted.
    void resetPainting() const;

private:
    WalkthroughHost m_host;
    QString m_title;
    std::vector<StepMaker> m_steps;
};

class GuidanceWalkthrough : public Walkthrough
{
    Q_OBJECT

public:
    GuidanceWalkthrough(const WalkthroughHost& host, WalkthroughAvailability* availability);

    WalkthroughSequence* createSequence() override;

protected:
    virtual WalkthroughSequence* makeSequence() = 0;
    const WalkthroughHost& host() const { return m_host; }

private:
    WalkthroughHost m_host;
};

class AddFixtureWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override { resetPainting(); }
    };

    explicit AddFixtureWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class AddSceneWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override { resetPainting(); }
    };

    explicit AddSceneWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class AddSpaceWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override { resetPainting(); }
    };

    explicit AddSpaceWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class AddTagWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Availability : public SelectStateAvailability
    {
    public:
        using SelectStateAvailability::SelectStateAvailability;
    };
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
    };

    explicit AddTagWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class GuiTourWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Availability : public SelectStateAvailability
    {
    public:
        using SelectStateAvailability::SelectStateAvailability;
    };
    // Shows the three panels it points at and selects the first space.
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override;
    };

    explicit GuiTourWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class PatchFixtureWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override { zoomCanvasToFit(); }
    };

    explicit PatchFixtureWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class ScheduleEventWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
    };

    explicit ScheduleEventWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

class TagSceneWalkthrough : public GuidanceWalkthrough
{
    Q_OBJECT

public:
    // A tag and a scene that plays (the built-in "Off" scene does not) in the project.
    class Availability : public ProjectDataAvailability
    {
    public:
        explicit Availability(ZelvoStateMachine* machine);
        ~Availability() override;

        bool isAvailable() const override;
        void onProjectOpened() override;
        void onProjectClosed() override;
        // True when the count changed.
        bool recountScenes();
        int32_t playableSceneCount() const { return m_playableScenes; }

    private:
        std::unique_ptr<Archive::ArrayTransponder> m_scenes;
        int32_t m_playableScenes = 0;
    };
    // Starts with no scene and no space selected.
    class Sequence : public GuidanceSequence
    {
    public:
        explicit Sequence(const WalkthroughHost& host);
        void prepare() override;
    };

    explicit TagSceneWalkthrough(const WalkthroughHost& host);
    QUuid id() const override;
    QString title() const override;

protected:
    WalkthroughSequence* makeSequence() override { return new Sequence(host()); }
};

// The guidance walkthroughs in the library's row order ("Add a fixture", "Add a scene",
// "Add a space", "Add a tag set", "Tour the UI", "Patch a fixture", "Schedule an event",
// "Tag scenes"), each made with the host.
std::vector<std::unique_ptr<Walkthrough>> libraryWalkthroughs(const WalkthroughHost& host);
