/*
 * Moves a walkthrough through its steps and stores which walkthroughs were seen. showStep makes
 * and connects a step; its completion leads through advance to the next showStep or to
 * completed(), and its cancellation is passed on.
 */
#include "appengine/walkthrough/walkthrough.h"

#include "interface/interface_constants.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "os/failed_check.h"

WalkthroughSequence::WalkthroughSequence(uint64_t stepCount, int32_t navigationMode, QObject* parent)
    : QObject(parent), m_navigationMode(navigationMode), m_stepCount(stepCount)
{
}

WalkthroughSequence::~WalkthroughSequence()
{
    if (m_currentStep)
        m_currentStep->deleteLater();
}

void WalkthroughSequence::showStep()
{
    // The index must be in range before a step is made, so a sequence of zero steps stops here as
    // well.
    if (!(m_currentIndex < m_stepCount))
        fatalError("Assert: 'stepIndex < stepCount' is FALSE", __LINE__, __FILE__);
    if (WalkthroughStep* old = m_currentStep.data()) {
        // The old step lives on until the event loop deletes it; disconnecting keeps a late signal
        // from it from advancing the run again.
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    WalkthroughStep* step = createStep(m_currentIndex);
    m_currentStep = step;
    if (!step)
        fatalError("Assert: 'currentStep' is FALSE", __LINE__, __FILE__);
    connect(step, &WalkthroughStep::completed, this, &WalkthroughSequence::advance);
    connect(step, &WalkthroughStep::cancelled, this, &WalkthroughSequence::cancelled);
    emit stepChanged();
}

// With 3 steps, index 1 moves on to 2, and at index 2 the run completes.
void WalkthroughSequence::advance()
{
    // Nothing may touch the sequence after completed(): the executor deletes it in response.
    if (m_currentIndex + 1 >= m_stepCount) {
        emit completed();
        return;
    }
    ++m_currentIndex;
    showStep();
}

Walkthrough::Walkthrough(WalkthroughAvailability* availability, QObject* parent)
    : QObject(parent), m_availability(availability)
{
    if (m_availability) {
        // Detached from any parent, so that the destructor here is its one owner and it is not
        // deleted twice.
        m_availability->setParent(nullptr);
        connect(m_availability, &WalkthroughAvailability::availabilityChanged, this, &Walkthrough::availabilityChanged);
    }
}

Walkthrough::~Walkthrough()
{
    delete m_availability;
}

QEvent::Type StartWalkthroughEvent::eventType()
{
    // Registered once, on the first call, so every start event carries the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void markWalkthroughSeen(VersionedSettings& settings, const QUuid& id)
{
    settings.setValue(InterfaceConstants::walkthroughSeenKey(id), true);
}

bool isWalkthroughSeen(VersionedSettings& settings, const QUuid& id)
{
    return settings.value(InterfaceConstants::walkthroughSeenKey(id), false, true).toBool();
}

void resetWalkthroughsSeen(VersionedSettings& settings)
{
    settings.removeGroup(QLatin1String(InterfaceConstants::walkthroughSettingsWord), true);
}
