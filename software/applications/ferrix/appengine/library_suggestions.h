#pragma once

#include <cstdint>
#include <memory>

#include "appengine/suggestion_library.h"

class PatchCache;

namespace Archive {
class ArrayChangeSignal;
class ArrayTransponder;
} // namespace Archive

// The programming suggestions of the Home tab. Each watches the part of the project that
// satisfies it and reports every change of its done test through completeChanged; isDone
// only reads the state it keeps, so the library may ask it whenever it paints or sorts.
// They are made while a project is open, on its current database.

// Done once the project holds a fixture.
class AddFixtureSuggestion : public Suggestion
{
    Q_OBJECT

public:
    AddFixtureSuggestion();
    ~AddFixtureSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_count > 0; }
    QUuid walkthroughId() const override;

private:
    void onFixturesChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    uint64_t m_count = 0;
};

// Done once the project holds a scene that plays (static, dynamic or timeline); the
// built-in "Off" scene does not count.
class AddSceneSuggestion : public Suggestion
{
    Q_OBJECT

public:
    AddSceneSuggestion();
    ~AddSceneSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_playableScenes > 0; }
    QUuid walkthroughId() const override;

private:
    // Counts added and removed scenes only: a scene that changes type is not counted
    // again.
    void onScenesChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    int32_t m_playableScenes = 0;
};

// Done once the project holds more than one space: the first space comes with every
// project.
class AddSpaceSuggestion : public Suggestion
{
    Q_OBJECT

public:
    AddSpaceSuggestion();
    ~AddSpaceSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_count > 1; }
    QUuid walkthroughId() const override;

private:
    void onSpacesChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    uint64_t m_count = 0;
};

// Done once the project holds a tag set.
class AddTagSuggestion : public Suggestion
{
    Q_OBJECT

public:
    AddTagSuggestion();
    ~AddTagSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_count > 0; }
    QUuid walkthroughId() const override;

private:
    void onTagSetsChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    uint64_t m_count = 0;
};

// Done while the patch holds at least one patch point.
class PatchFixtureSuggestion : public Suggestion
{
    Q_OBJECT

public:
    explicit PatchFixtureSuggestion(PatchCache& cache);

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_done; }
    QUuid walkthroughId() const override;

private:
    void onPatchChanged();

    PatchCache& m_cache;
    bool m_done = false;
};

// Done once the project holds a scheduled event. Its help text names tags only where the
// project shows them; the library makes the suggestion again when that changes.
class ScheduleEventSuggestion : public Suggestion
{
    Q_OBJECT

public:
    explicit ScheduleEventSuggestion(bool tagsShown);
    ~ScheduleEventSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_count > 0; }
    QUuid walkthroughId() const override;

private:
    void onEventsChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    uint64_t m_count = 0;
    bool m_tagsShown;
};

// Done once a scene uses a tag. The count is the sum over the tags of the scenes that use
// each, so a scene with two tags counts twice.
class TagSceneSuggestion : public Suggestion
{
    Q_OBJECT

public:
    TagSceneSuggestion();
    ~TagSceneSuggestion() override;

    QUuid id() const override;
    QString title() const override;
    QString helpText() const override;
    bool isDone() const override { return m_taggedScenes > 0; }
    QUuid walkthroughId() const override;

private:
    void onScenesChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
    uint64_t m_taggedScenes = 0;
};
