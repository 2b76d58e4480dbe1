#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>

#include "command_test_support.h"
#include "archive/archive_access.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "scratch_project_database.h"

namespace appengine_test {

// Points the per-user folders (home, documents, data, configuration and cache) into a
// folder of the test's own for as long as it lives, so that nothing the engine writes
// reaches the real user's folders.
class ScratchUserFolders
{
public:
    ScratchUserFolders()
    {
        for (const char* name : NAMES)
            m_previous.push_back(qgetenv(name));
        qputenv("HOME", m_folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_folder.filePath(QStringLiteral("cache")).toUtf8());
    }
    ~ScratchUserFolders()
    {
        for (size_t i = 0; i < std::size(NAMES); ++i) {
            if (m_previous[i].isNull())
                qunsetenv(NAMES[i]);
            else
                qputenv(NAMES[i], m_previous[i]);
        }
    }
    ScratchUserFolders(const ScratchUserFolders&) = delete;
    ScratchUserFolders& operator=(const ScratchUserFolders&) = delete;

    QString path(const QString& relative) const { return m_folder.filePath(relative); }

private:
    static constexpr const char* NAMES[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    QTemporaryDir m_folder;
    std::vector<QByteArray> m_previous;
};

// Stores a new object at the id in a committed edit context of its own.
template <class T>
void store(Archive::ObjectId id, T* object)
{
    Archive::EditContext context;
    addNewObject(id, object);
    context.commit();
}

// The selected objects of one array as the id set that commands take.
inline bitvector selectedIds(const SelectionManager& selection, Archive::ArrayId arrayId, size_t size)
{
    bitvector ids(size);
    const auto& bits = selection.selection(arrayId);
    for (size_t i = bits.find_first(); i != bits.npos; i = bits.find_next(i))
        ids.set(i);
    return ids;
}

// The usage index that the commands kept equals, as far as `facts` reads it, the one that
// activation rebuilds from the stored project (in a context that is dropped again).
inline void expectIndexAsRebuilt(const std::function<QStringList()>& facts, const char* when)
{
    const QStringList kept = facts();
    QStringList rebuilt;
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        rebuilt = facts();
    }
    EXPECT_EQ(kept.join(QLatin1Char(' ')).toStdString(), rebuilt.join(QLatin1Char(' ')).toStdString()) << when;
}

// Pushes the command, then undoes and redoes it twice: the state after each step equals the
// one before or after the first run, and the usage index, as `facts` reads it, equals the
// rebuilt one after each step. checkDone looks at the done state once.
inline void pushAndCompareWithIndex(UndoManager& undo, StackableCommand* command,
                                    const std::function<std::string()>& state,
                                    const std::function<QStringList()>& facts, const std::function<void()>& checkDone)
{
    command_test::pushAndCompareTwice(undo, command, [&] {
        expectIndexAsRebuilt(facts, "after a step");
        return state();
    }, checkDone);
}

// Commits the edit with the array's changes routed to the engine's handler, then ends the
// commit as the application does. Engine is the application engine; a parameter here so
// that this header need not include it.
template <class Engine, class Edit>
void commitRoutedTo(Engine& engine, Archive::ArrayId arrayId,
                    void (Engine::*handler)(const Archive::ArrayChangeSignal&), Edit&& edit)
{
    Archive::ArrayTransponder transponder(
        arrayId, [&engine, handler](const Archive::ArrayChangeSignal& signal) { (engine.*handler)(signal); });
    Archive::EditContext context;
    edit();
    context.commit();
    engine.onArchiveEdited();
}

} // namespace appengine_test
