#pragma once

#include <cstdint>

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QUuid>

class QWidget;
class VersionedSettings;

// Tells whether a walkthrough can run now (for instance only while a project is open).
class WalkthroughAvailability : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;

signals:
    void availabilityChanged(bool available);
};

// One step of a running walkthrough: it points at one widget of the main window, says what
// to do there, and usually notices by itself, in filterEvent, that the user has done it.
class WalkthroughStep : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The widget the step points at; none when it is not (or no longer) there.
    virtual QWidget* targetWidget() const = 0;
    // Inside the target widget, in its coordinates; empty means the whole widget.
    virtual QRect targetRect() const { return QRect(); }
    virtual QString text() const = 0;
    virtual QString description() const { return QString(); }
    // Anchors: low byte horizontal, high byte vertical, each 0 (left or top edge), 1 (centre)
    // or 2 (right or bottom edge). The bubble's anchor point is put on the target's.
    virtual uint16_t bubbleAnchor() const = 0;
    virtual uint16_t targetAnchor() const = 0;
    // Sees every event of the application before it is delivered; true consumes it.
    virtual bool filterEvent(QObject* receiver, QEvent* event) = 0;

signals:
    void completed();
    void cancelled();
};

// The run of one walkthrough: makes its steps one at a time and moves on when a step
// completes. Navigation mode 1 lets the user step back and forth by hand (the tour);
// mode 0 moves on only when a step completes by itself.
class WalkthroughSequence : public QObject
{
    Q_OBJECT

public:
    WalkthroughSequence(uint64_t stepCount, int32_t navigationMode, QObject* parent = nullptr);
    // The step may still be inside one of its own signal emissions, so it is deleted later.
    ~WalkthroughSequence() override;

    virtual QString title() const = 0;
    // Once, before the first step.
    virtual void prepare() {}
    // A new step for the index, owned by the caller.
    virtual WalkthroughStep* createStep(uint64_t index) = 0;

    WalkthroughStep* currentStep() const { return m_currentStep; }
    int32_t navigationMode() const { return m_navigationMode; }
    uint64_t currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(uint64_t index) { m_currentIndex = index; }
    uint64_t stepCount() const { return m_stepCount; }

    // Replaces the current step by a new one for the current index.
    void showStep();
    // The current step completed: the next step, or completed() after the last.
    void advance();

signals:
    void stepChanged();
    void completed();
    void cancelled();

private:
    QPointer<WalkthroughStep> m_currentStep;
    int32_t m_navigationMode;
    uint64_t m_currentIndex = 0;
    uint64_t m_stepCount;
};

// A walkthrough the user can start: its fixed id, its title and the runs it makes.
class Walkthrough : public QObject
{
    Q_OBJECT

public:
    // Takes the availability over; none means always available.
    explicit Walkthrough(WalkthroughAvailability* availability = nullptr, QObject* parent = nullptr);
    ~Walkthrough() override;

    virtual QUuid id() const = 0;
    virtual QString title() const = 0;
    // A new run owned by the caller; none while the walkthrough is not available.
    virtual WalkthroughSequence* createSequence() = 0;

    WalkthroughAvailability* availability() const { return m_availability; }
    bool isAvailable() const { return !m_availability || m_availability->isAvailable(); }

signals:
    void availabilityChanged(bool available);

private:
    WalkthroughAvailability* m_availability;
};

// Asks the engine to start the walkthrough with the id.
class StartWalkthroughEvent : public QEvent
{
public:
    explicit StartWalkthroughEvent(const QUuid& walkthroughId) : QEvent(eventType()), m_walkthroughId(walkthroughId) {}
    static QEvent::Type eventType();

    const QUuid& walkthroughId() const { return m_walkthroughId; }

private:
    QUuid m_walkthroughId;
};

// The "Seen" flags, "Walkthrough/{id}/Seen" in the group of the settings' software version.
void markWalkthroughSeen(VersionedSettings& settings, const QUuid& id);
// Inherits a flag of an older version (and copies it into the running one).
bool isWalkthroughSeen(VersionedSettings& settings, const QUuid& id);
// In the running version and every older one.
void resetWalkthroughsSeen(VersionedSettings& settings);
