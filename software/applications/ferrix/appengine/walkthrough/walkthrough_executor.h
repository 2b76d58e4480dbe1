#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class QEvent;
class WalkthroughSequence;
class WalkthroughStep;

// Runs at most one walkthrough at a time: shows its steps, lets the user move through a
// tour with Tab, Back-tab and the bubble's buttons, and ends the run on Escape, on a
// step's cancellation or after the last step. The overlay follows stepChanged and
// finished and asks the queries below about the current step.
class WalkthroughExecutor : public QObject
{
    Q_OBJECT

public:
    WalkthroughExecutor();
    ~WalkthroughExecutor() override;

    // Takes the sequence over; a running one is replaced without finished().
    void start(WalkthroughSequence* sequence);
    // Always emits finished(), also when nothing runs.
    void stop();
    // Tour only (navigation mode 1): a task walkthrough's steps complete as the user does
    // what they ask, and skipping one would leave the task half done.
    void next();
    void back();
    // Offered every event of the application before delivery; true consumes it.
    bool filterEvent(QObject* receiver, QEvent* event);

    bool isRunning() const { return m_sequence != nullptr; }
    WalkthroughSequence* sequence() const { return m_sequence.get(); }
    QWidget* targetWidget() const { return m_target.data(); }
    QString title() const;
    QString stepText() const;
    QString description() const;
    uint16_t bubbleAnchor() const;
    uint16_t targetAnchor() const;
    // The step's rectangle, or the target widget's whole one when the step gives none.
    QRect targetRect() const;

signals:
    void stepChanged();
    void finished();

private:
    void onStepChanged();
    WalkthroughStep* currentStep() const;

    std::unique_ptr<WalkthroughSequence> m_sequence;
    QPointer<QWidget> m_target;
};
