#pragma once

#include <cstdint>
#include <functional>

#include <QtCore/QObject>

class ControllerPropertyModel;
class EnginePropertyModels;
class QMenu;
class QPoint;
class SceneEditor;
class ZelvoStateMachine;

// The context menus of the plan's, the browser's and the network list's items, built from
// the selection models' actions and shown at a screen point. Each offers only what the
// editor's state allows, and shows nothing when no entry applies.
//
// GUI thread only.
class ItemContextMenus : public QObject
{
public:
    struct Members
    {
        ZelvoStateMachine* stateMachine = nullptr;
        SceneEditor* sceneEditor = nullptr;
        EnginePropertyModels* propertyModels = nullptr;
        ControllerPropertyModel* controllerPropertyModel = nullptr;
    };

    explicit ItemContextMenus(const Members& members);

    // The context menu of a scene: "Activate" while the project is simulated, "Edit..."
    // while selecting or editing a scene and, while selecting, the scene model's "Delete".
    void showSceneContextMenu(const QPoint& screenPosition, int32_t sceneId);
    // The menu of the selected fixtures, while selecting, from the fixture model's actions.
    // Mode 0 comes from the canvas with the fixture and instance under the pointer and adds
    // Combine, a "Change space" submenu of the spaces they may move to, "Align" and
    // "Remove from canvas"; mode 1 comes from the browser (instance -1) and offers only what
    // needs no place on the canvas, with "Rename", which runs `renameRow` (the start of the
    // row's rename in place) and is off, saying why, where that is empty (the row is not the
    // only one selected).
    void showFixtureContextMenu(const QPoint& screenPosition, int mode, int32_t fixtureId, int32_t instanceId,
                                const std::function<void()>& renameRow = {});
    // The menu of the selected stations and devices, while selecting: the station model's
    // interface actions and the remote device model's device actions.
    void execContextMenu(const QPoint& screenPosition);
    // The menu of the selected controller, while selecting: the controller model's actions.
    void showControllerContextMenu(const QPoint& screenPosition);
    // The menu of the selected groups, while selecting: select their fixtures, or delete them.
    void showGroupContextMenu(const QPoint& screenPosition);
    // The media clips' "Delete", while selecting; no menu otherwise.
    void showMediaClipContextMenu(const QPoint& screenPosition);
    // The menu of the selected spaces, on the canvas and in the browser, while selecting:
    // "Enable space edits" and "Delete".
    void showCanvasMenu(const QPoint& screenPosition);

    // How the menus run; tests answer them without blocking. An empty function restores
    // QMenu::exec.
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& screenPosition)>;
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    // Runs a menu through the menu runner, unless it has no entry but separators.
    void runContextMenu(QMenu& menu, const QPoint& screenPosition);

private:
    bool isStateActive(const char* name) const;

    Members m;
    MenuRunner m_menuRunner;
};
