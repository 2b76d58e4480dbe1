#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "appengine/services/editing_context.h"
#include "plan_tools/fixture_array.h"

class ArrayCreationToolPropertyModel;
class QUndoStack;
class UndoManager;
class ZelvoStateMachine;

// The array creation tool's own undo history while the array painter mode runs: each
// drawing, moving, resizing or rotating step is undone and redone there, without touching
// the project; committing turns the finished array into one project command that creates
// the fixtures. GUI thread only.
class ArrayCreationToolUndoFramework : public QObject
{
    Q_OBJECT

public:
    // The model is the application's one array creation model.
    ArrayCreationToolUndoFramework(const EditingContext& editing, ArrayCreationToolPropertyModel* model,
                                   QObject* parent = nullptr);
    ~ArrayCreationToolUndoFramework() override;

    // The first step of the private history: the drawn array.
    bool initialise();
    bool setProperty(int propertyId, const QVariant& value);
    bool setProperties(const PropertyChangeMap& values);
    // Whether the private stack is the undo group's active one.
    bool isActive() const;
    // Pushes the array's creation on the project stack; false (the tool stays, with its
    // history) while the array shows an error or when the command is refused.
    bool commit();
    // A press outside the array: commit, and back to the single fixture painter.
    void commitAndComplete();
    void postEnding();

    // Set from entering the array painter until its first drawing is done: changes apply
    // at once meanwhile.
    bool isInitialising() const { return m_initialising; }
    void setInitialising(bool initialising) { m_initialising = initialising; }

    QUndoStack* stack() const { return m_stack.get(); }
    ArrayCreationToolPropertyModel* model() const { return m_model; }

private:
    void onActiveChanged(bool active);
    void onCommitted();

    EditingContext m_editing;
    UndoManager* m_undoManager;
    ArrayCreationToolPropertyModel* m_model;
    std::unique_ptr<QUndoStack> m_stack;
    ZelvoStateMachine* m_machine;
    bool m_initialising = true;
};
