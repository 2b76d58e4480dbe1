/*
 * Owns the running sequence and turns its signals and the application's events into moves or an
 * end. start connects the signals, then shows the first step; each stepChanged refreshes the
 * target widget and is passed on to the overlay. Completion and cancellation both end in stop,
 * which deletes the sequence, so code that may have triggered them must check m_sequence again.
 */
#include "appengine/walkthrough/walkthrough_executor.h"

#include <QtGui/QKeyEvent>

#include "appengine/walkthrough/walkthrough.h"

WalkthroughExecutor::WalkthroughExecutor() = default;

WalkthroughExecutor::~WalkthroughExecutor() = default;

void WalkthroughExecutor::start(WalkthroughSequence* sequence)
{
    m_sequence.reset(sequence);
    if (!m_sequence)
        return;
    // Connected before showStep, so that the first step's signal already sets the target.
    connect(sequence, &WalkthroughSequence::stepChanged, this, &WalkthroughExecutor::onStepChanged);
    connect(sequence, &WalkthroughSequence::completed, this, &WalkthroughExecutor::stop);
    connect(sequence, &WalkthroughSequence::cancelled, this, &WalkthroughExecutor::stop);
    sequence->prepare();
    sequence->setCurrentIndex(0);
    sequence->showStep();
    emit stepChanged();
}

void WalkthroughExecutor::stop()
{
    // Sent while the sequence still exists: listeners see isRunning() as true and can still query
    // the step.
    emit finished();
    // Often reached from a signal of the sequence itself: it is not used again after it.
    m_sequence.reset();
    m_target.clear();
}

void WalkthroughExecutor::next()
{
    if (!m_sequence || m_sequence->navigationMode() != 1)
        return;
    if (m_sequence->currentIndex() + 1 >= m_sequence->stepCount()) {
        // This reaches stop, which deletes the sequence, so nothing may use it afterwards.
        emit m_sequence->completed();
        return;
    }
    m_sequence->setCurrentIndex(m_sequence->currentIndex() + 1);
    m_sequence->showStep();
}

void WalkthroughExecutor::back()
{
    // The index is unsigned, so 0 must be ruled out before subtracting 1.
    if (!m_sequence || m_sequence->navigationMode() != 1 || m_sequence->currentIndex() == 0)
        return;
    m_sequence->setCurrentIndex(m_sequence->currentIndex() - 1);
    m_sequence->showStep();
}

bool WalkthroughExecutor::filterEvent(QObject* receiver, QEvent* event)
{
    if (!m_sequence)
        return false;
    // The step comes first and can consume Tab or Escape before they steer the run.
    if (WalkthroughStep* step = currentStep(); step && step->filterEvent(receiver, event))
        return true;
    // The step may have ended the run.
    if (!m_sequence || event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        // The key still reaches the focused widget.
        stop();
        return false;
    case Qt::Key_Tab:
        next();
        // Consumed, so that Tab does not also move the keyboard focus.
        return true;
    case Qt::Key_Backtab:
        back();
        return true;
    default:
        return false;
    }
}

WalkthroughStep* WalkthroughExecutor::currentStep() const
{
    return m_sequence ? m_sequence->currentStep() : nullptr;
}

void WalkthroughExecutor::onStepChanged()
{
    WalkthroughStep* step = currentStep();
    // Asked once per step; the QPointer turns null if the widget is destroyed meanwhile.
    m_target = step ? step->targetWidget() : nullptr;
    emit stepChanged();
}

QString WalkthroughExecutor::title() const
{
    return m_sequence ? m_sequence->title() : QString();
}

QString WalkthroughExecutor::stepText() const
{
    WalkthroughStep* step = currentStep();
    return step ? step->text() : QString();
}

QString WalkthroughExecutor::description() const
{
    WalkthroughStep* step = currentStep();
    return step ? step->description() : QString();
}

uint16_t WalkthroughExecutor::bubbleAnchor() const
{
    WalkthroughStep* step = currentStep();
    return step ? step->bubbleAnchor() : 0;
}

uint16_t WalkthroughExecutor::targetAnchor() const
{
    WalkthroughStep* step = currentStep();
    return step ? step->targetAnchor() : 0;
}

QRect WalkthroughExecutor::targetRect() const
{
    WalkthroughStep* step = currentStep();
    if (!step)
        return QRect();
    QRect rect = step->targetRect();
    // A 200 by 50 widget then gives the rectangle at 0, 0 with that size; without a target the
    // result stays empty.
    if (rect.isEmpty() && m_target)
        rect = m_target->rect();
    return rect;
}
