#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QObject>

class QStateMachine;

// Which part of the selection-context panel the user works in. The values keep one
// meaning throughout: the panel, the painters and the selection manager set them.
enum class ZelvoContext : uint8_t
{
    // The Home tab; also after a project closed.
    Home = 0,
    // The Patch tab: fixtures, then groups.
    Fixtures = 1,
    Groups = 2,
    // The Network tab: remote devices and stations.
    Network = 3,
    // The Control tab: scenes, spaces, media clips.
    Scenes = 4,
    Spaces = 5,
    MediaClips = 6,
};

Q_DECLARE_METATYPE(ZelvoContext)

// Holds the current context and tells the editor state machine of every change of it (a
// change of context ends any painter and the space editor's active state).
class ZelvoContextManager : public QObject
{
    Q_OBJECT

public:
    explicit ZelvoContextManager(QStateMachine* stateMachine, QObject* parent = nullptr);

    ZelvoContext context() const { return m_context; }
    // Nothing for the current context; otherwise stores it, posts a SwitchContextEvent to
    // the state machine and announces it.
    void setContext(ZelvoContext context);
    // The same for a painter that starts: toolStarting is announced first, while the
    // context, the panes and the selection are still as the user had them.
    void setToolContext(ZelvoContext context);

signals:
    void contextChanged(ZelvoContext context);
    void toolStarting();

private:
    QStateMachine* m_stateMachine;
    ZelvoContext m_context = ZelvoContext::Home;
};
