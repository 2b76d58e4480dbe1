#pragma once

#include <functional>
#include <vector>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "appengine/walkthrough/walkthrough.h"

namespace walkthrough_test {

// A step that points at a widget and completes or cancels when the test says so.
class FakeStep : public WalkthroughStep
{
public:
    FakeStep(QWidget* target, QString text, QRect rect = QRect())
        : m_target(target), m_text(std::move(text)), m_rect(rect)
    {
    }

    QWidget* targetWidget() const override { return m_target.data(); }
    QRect targetRect() const override { return m_rect; }
    QString text() const override { return m_text; }
    QString description() const override { return description_; }
    uint16_t bubbleAnchor() const override { return bubbleAnchor_; }
    uint16_t targetAnchor() const override { return targetAnchor_; }
    bool filterEvent(QObject* receiver, QEvent* event) override
    {
        // Counted before the hook is asked, so consumed events are included. An empty hook has to
        // be tested for first, as calling an empty std::function throws; without one the event
        // passes.
        ++seen;
        return consume && consume(receiver, event);
    }

    std::function<bool(QObject*, QEvent*)> consume;
    QString description_;
    // Below the target, centred, unless a test says otherwise.
    uint16_t bubbleAnchor_ = 0x0001;
    uint16_t targetAnchor_ = 0x0201;
    int seen = 0;

private:
    // Guarded, so that a test may delete the target while the step lives; targetWidget() then
    // returns null.
    QPointer<QWidget> m_target;
    QString m_text;
    QRect m_rect;
};

// A run of count steps named "Step 1", "Step 2" ..., all on one target widget.
class FakeSequence : public WalkthroughSequence
{
public:
    FakeSequence(QString title, uint64_t count, int32_t mode, QWidget* target = nullptr)
        : WalkthroughSequence(count, mode), m_title(std::move(title)), m_target(target)
    {
    }

    QString title() const override { return m_title; }
    void prepare() override { ++prepared; }
    WalkthroughStep* createStep(uint64_t index) override
    {
        // Indices start at 0 and the names at 1: index 0 gives "Step 1".
        auto* step = new FakeStep(m_target, QStringLiteral("Step %1").arg(index + 1));
        // The list may be shorter than the run; steps beyond its end keep an empty description. It
        // is read when a step is made, so a later change does not reach existing steps.
        if (!descriptions.empty() && index < descriptions.size())
            step->description_ = descriptions[index];
        made.push_back(step);
        return step;
    }
    // The cast holds because createStep() makes nothing but FakeSteps.
    FakeStep* step() const { return static_cast<FakeStep*>(currentStep()); }

    int prepared = 0;
    std::vector<QString> descriptions;
    // In order of creation, so a step that is shown again appears a second time; entries turn null
    // when their step is deleted.
    std::vector<QPointer<FakeStep>> made;

private:
    QString m_title;
    QPointer<QWidget> m_target;
};

class SwitchableAvailability : public WalkthroughAvailability
{
public:
    bool isAvailable() const override { return available; }
    void set(bool on)
    {
        // Stored before the signal, so that a receiver asking isAvailable() gets the new value.
        // The signal goes out even if the value stays the same.
        available = on;
        emit availabilityChanged(on);
    }
    bool available = true;
};

// A walkthrough whose runs are FakeSequences.
class FakeWalkthrough : public Walkthrough
{
public:
    FakeWalkthrough(const QUuid& id, QString title, uint64_t count, int32_t mode,
                    SwitchableAvailability* availability = nullptr, QWidget* target = nullptr)
        : Walkthrough(availability), m_id(id), m_title(std::move(title)), m_count(count), m_mode(mode), m_target(target)
    {
    }

    QUuid id() const override { return m_id; }
    QString title() const override { return m_title; }
    WalkthroughSequence* createSequence() override
    {
        if (!isAvailable())
            return nullptr;
        // The hook replaces the default run but not the availability check above it.
        if (makeSequence)
            return makeSequence();
        return new FakeSequence(m_title, m_count, m_mode, m_target);
    }

    std::function<WalkthroughSequence*()> makeSequence;

private:
    QUuid m_id;
    QString m_title;
    uint64_t m_count;
    int32_t m_mode;
    QPointer<QWidget> m_target;
};

} // namespace walkthrough_test
