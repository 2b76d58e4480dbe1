/*
 * Builds the context menus for scenes, fixtures, stations, controllers, groups, media clips and
 * the canvas, and runs them at a screen position. Each menu is put together on the stack according
 * to the active states of the state machine, largely from actions fetched from the property
 * models. All of them end in runContextMenu, which drops a menu without entries and turns on the
 * tool tips. The fetched actions outlive the menus, so the fixture menu sets their target before
 * it runs and clears it afterwards.
 */
#include "widgets/item_context_menus.h"

#include <initializer_list>
#include <limits>

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtStateMachine/QAbstractState>
#include <QtWidgets/QMenu>

#include "appengine/scene_editor.h"
#include "appengine/style/zelvo_app_theme.h"
#include "widgets/action_texts.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "korvel_widgets/models/archive_object_model.h"
#include "models/space_filter_models.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "playback/playback_api.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "property_models/group_property_model.h"
#include "property_models/media_clip_property_model.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/scene_property_model.h"
#include "property_models/space_property_model.h"
#include "property_models/station_property_model.h"
#include "scenes/scene.h"

ItemContextMenus::ItemContextMenus(const Members& members)
    : m(members)
{
}

// findChild searches the whole tree below the state machine, so nested states are found by their
// object name too. A missing machine or an unknown name counts as not active.
bool ItemContextMenus::isStateActive(const char* name) const
{
    const auto* state = m.stateMachine ? m.stateMachine->findChild<QAbstractState*>(QString::fromLatin1(name)) : nullptr;
    return state && state->active();
}

void ItemContextMenus::runContextMenu(QMenu& menu, const QPoint& screenPosition)
{
    // Only separators: nothing applies.
    bool empty = true;
    // A menu without any action leaves the flag true as well, so it is not shown either.
    for (const QAction* action : menu.actions())
        empty = empty && action->isSeparator();
    if (empty)
        return;
    // A disabled entry's tool tip says why it is off.
    menu.setToolTipsVisible(true);
    // A submenu has a tool tip setting of its own and does not take over its parent's. Only
    // submenus directly in this menu are reached.
    for (const QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu())
            submenu->setToolTipsVisible(true);
    }
    // A runner, when set, replaces exec. It must be done with the menu when it returns, because
    // the callers keep their menus on the stack.
    if (m_menuRunner)
        m_menuRunner(menu, screenPosition);
    else
        menu.exec(screenPosition);
}

void ItemContextMenus::showSceneContextMenu(const QPoint& screenPosition, int32_t sceneId)
{
    QMenu menu;
    if (isStateActive("ProjectSimulationActive")) {
        QAction* activate = menu.addAction(ZelvoAppTheme::icon(QStringLiteral("media_play")),
                                           QCoreApplication::translate("SceneContextMenu", "Activate"));
        connect(activate, &QAction::triggered, this, [sceneId] {
            // The engine time is read when the entry is chosen, not when the menu is built, so the
            // time the menu stays open does not matter.
            PlaybackAPI::startSpaceScene(sceneId, std::numeric_limits<int32_t>::max(), PlaybackAPI::engineTime());
        });
        // This can end up as the last item when neither state below is active; QMenu collapses
        // separators at its ends.
        menu.addSeparator();
    }
    // Edit is offered in both states, Delete only while selecting.
    const bool selecting = isStateActive("Select");
    if (selecting || isStateActive("EditScene")) {
        QAction* edit = menu.addAction(ZelvoAppTheme::icon(QStringLiteral("edit")),
                                       QCoreApplication::translate("SceneContextMenu", "Edit..."));
        // What the scene editor opens nothing for: the Off scene, and the scene it has open.
        const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId));
        const bool editing = m.sceneEditor && m.sceneEditor->currentSceneId() == Archive::ObjectId(sceneId);
        const bool off = scene && scene->type == Scene::StaticContent;
        // Being an Off scene comes first: if such a scene is also the open one, the tool tip gives
        // the Off reason.
        const QString whyNot =
            off ? QCoreApplication::translate("ScenePropertyModel",
                                              "An Off scene is the project's own and cannot be changed here.")
                : QCoreApplication::translate("SceneContextMenu", "This scene is open in the editor.");
        setEnabledOrSayWhy(edit, !editing && !off, whyNot);
        // The entry is also there without a scene editor; choosing it then does nothing.
        connect(edit, &QAction::triggered, this, [this, sceneId] {
            if (m.sceneEditor)
                m.sceneEditor->editScene(sceneId);
        });
        menu.addSeparator();
        if (selecting && m.propertyModels)
            menu.addAction(m.propertyModels->scenePropertyModel()->action(ScenePropertyModel::Delete));
    }
    runContextMenu(menu, screenPosition);
}

// Mode 0 means the canvas, and any other value is treated as the browser. A negative id means that
// no fixture or instance was clicked. An empty renameRow leaves Rename visible but disabled.
void ItemContextMenus::showFixtureContextMenu(const QPoint& screenPosition, int mode, int32_t fixtureId,
                                            int32_t instanceId, const std::function<void()>& renameRow)
{
    if (!isStateActive("Select") || !m.propertyModels)
        return;
    FixturePropertyModel* model = m.propertyModels->fixturePropertyModel();
    const auto action = [model](int id) { return model->action(id); };
    const bool fromCanvas = mode == 0;
    // These three are fetched for the browser too, because their data is cleared at the end in
    // either case.
    QAction* combine = action(FixturePropertyModel::CombineAction);
    QAction* alignHorizontally = action(FixturePropertyModel::AlignWithThisHorizontallyAction);
    QAction* alignVertically = action(FixturePropertyModel::AlignWithThisVerticallyAction);
    // The entries that act relative to the clicked fixture or instance learn it from the
    // canvas; the browser names no instance.
    if (fromCanvas) {
        // Id 0 is a valid target: 0 is stored as the number 0, while -1 stores an invalid
        // QVariant, which stands for no target.
        combine->setData(fixtureId >= 0 ? QVariant(uint(fixtureId)) : QVariant());
        alignHorizontally->setData(instanceId >= 0 ? QVariant(uint(instanceId)) : QVariant());
        alignVertically->setData(instanceId >= 0 ? QVariant(uint(instanceId)) : QVariant());
    }

    QMenu menu;
    menu.addAction(action(FixturePropertyModel::CloneAction));
    if (!fromCanvas) {
        QAction* rename = menu.addAction(QCoreApplication::translate("FixtureContextMenu", "Rename"));
        // Shown for the key that does the same in the list.
        rename->setShortcut(QKeySequence(Qt::Key_F2));
        // Widget scope ties the key to the menu, so it does not compete with the list's own
        // handling of it.
        rename->setShortcutContext(Qt::WidgetShortcut);
        setEnabledOrSayWhy(rename, bool(renameRow),
                           QCoreApplication::translate("FixtureContextMenu", "Select only this fixture to rename it."));
        // Calling an empty std::function throws, so the entry is connected only when there is
        // something to call.
        if (renameRow)
            connect(rename, &QAction::triggered, this, renameRow);
    }
    if (fromCanvas) {
        menu.addAction(combine);
        QMenu* spaces = menu.addMenu(QCoreApplication::translate("FixtureContextMenu", "Change space"));
        const QAbstractItemModel* choices = model->spaceFilterModel();
        // When the space property is not enabled, the loop below adds nothing and the submenu
        // stays empty.
        const bool movable = model->flags(FixturePropertyModel::Space).testFlag(AbstractPropertyModel::Enabled);
        // The space all of them are in already is no place to move them to.
        const QVariant common = model->value(FixturePropertyModel::Space);
        for (int row = 0; movable && choices && row < choices->rowCount(); ++row) {
            const QModelIndex index = choices->index(row, 0);
            QAction* entry = spaces->addAction(index.data(Qt::DecorationRole).value<QIcon>(),
                                               index.data(Qt::DisplayRole).toString());
            // The id is captured by value, so the handler does not depend on the row still being
            // in its place when the entry is chosen.
            const QVariant spaceId = QVariant(index.data(ObjectIdRole).toUInt());
            entry->setData(spaceId);
            // With a common space of 3, the entry for space 3 is off and the others are on. An
            // invalid common value leaves them all on.
            setEnabledOrSayWhy(entry, !common.isValid() || common.toUInt() != spaceId.toUInt(),
                               QCoreApplication::translate("FixtureContextMenu", "The fixtures are in this space."));
            connect(entry, &QAction::triggered, model,
                    [model, spaceId] { model->setValue(FixturePropertyModel::Space, spaceId); });
        }
        const QString whyNot =
            QCoreApplication::translate("FixtureContextMenu", "Select all parts of fixtures on the plan to move them.");
        // A submenu is switched off through the entry that stands for it in the parent menu. It is
        // empty when the fixtures cannot be moved or when there is no space to offer.
        setEnabledOrSayWhy(spaces->menuAction(), !spaces->actions().isEmpty(), whyNot);
    }
    menu.addSeparator();

    // Done before the menu opens, so that the action is up to date when shown; the distribute
    // actions get the same treatment further down.
    model->updateRemoveFromGroupsAction();
    QMenu* grouping = menu.addMenu(QCoreApplication::translate("FixtureContextMenu", "Grouping"));
    grouping->addAction(action(FixturePropertyModel::CreateGroupAction));
    grouping->addAction(action(FixturePropertyModel::RemoveFromGroupsAction));
    menu.addSeparator();

    if (fromCanvas) {
        model->updateDistributeActions();
        QMenu* align = menu.addMenu(QCoreApplication::translate("FixtureContextMenu", "Align"));
        // The loop runs over the enum's values, so their order is the order in the menu, and a
        // value added between the two ends appears here by itself. The same holds for the loop
        // from distributing to reflecting.
        for (int id = FixturePropertyModel::AlignLeftAction; id <= FixturePropertyModel::AlignBottomAction; ++id)
            align->addAction(action(id));
        align->addSeparator();
        align->addAction(alignHorizontally);
        align->addAction(alignVertically);
        align->addSeparator();
        for (int id = FixturePropertyModel::DistributeHorizontallyAction;
             id <= FixturePropertyModel::ReflectVerticallyAction; ++id)
            align->addAction(action(id));
        menu.addSeparator();
        menu.addAction(action(FixturePropertyModel::RemoveFromCanvasAction));
    }
    menu.addAction(action(FixturePropertyModel::UnpatchAction));
    menu.addSeparator();
    menu.addAction(action(FixturePropertyModel::DeleteAction));
    // exec returns only after a chosen action has been triggered, so directly connected handlers
    // still find the target set above.
    runContextMenu(menu, screenPosition);
    // The clicked object was only the target of this menu; the properties pages' use of
    // the same actions must not find it again.
    for (QAction* targeted : {combine, alignHorizontally, alignVertically})
        targeted->setData(QVariant());
}

// Station entries come first and remote device entries after them. All are listed whatever was
// clicked, since only a position is passed in; whether one can be used is up to the action's own
// state.
void ItemContextMenus::execContextMenu(const QPoint& screenPosition)
{
    if (!isStateActive("Select") || !m.propertyModels)
        return;
    StationPropertyModel* stations = m.propertyModels->stationPropertyModel();
    RemoteDevicePropertyModel* devices = m.propertyModels->remoteDevicePropertyModel();
    QMenu menu;
    menu.addAction(stations->action(StationPropertyModel::EditInterfaceAction));
    menu.addSeparator();
    menu.addAction(stations->action(StationPropertyModel::PreviewInterfaceAction));
    menu.addSeparator();
    menu.addAction(devices->action(RemoteDevicePropertyModel::ChangeDeviceAction));
    menu.addAction(devices->action(RemoteDevicePropertyModel::ReloadFirmwareAction));
    menu.addAction(devices->action(RemoteDevicePropertyModel::ConfigureDeviceAction));
    menu.addSeparator();
    menu.addAction(devices->action(RemoteDevicePropertyModel::DeleteAction));
    runContextMenu(menu, screenPosition);
}

void ItemContextMenus::showControllerContextMenu(const QPoint& screenPosition)
{
    // This menu relies on the controller model handed in on its own, so it works without the other
    // property models.
    if (!isStateActive("Select") || !m.controllerPropertyModel)
        return;
    ControllerPropertyModel* model = m.controllerPropertyModel;
    using Id = ControllerPropertyModel::ActionId;
    // Each inner list is one block of the menu, and the order here is the order shown.
    const std::initializer_list<int> sections[] = {
        {Id::ChangeController},
        {Id::UploadProject, Id::ReloadFirmware, Id::ConfigureController},
        {Id::ViewLog, Id::ViewWebInterface},
        {Id::LogIn, Id::LogOut},
    };
    QMenu menu;
    for (const auto& section : sections) {
        // isEmpty ignores separators and hidden actions, so no separator goes above the first
        // block that shows something.
        if (!menu.isEmpty())
            menu.addSeparator();
        for (int id : section) {
            // An id for which the model returns no action is left out.
            if (QAction* action = model->action(id))
                menu.addAction(action);
        }
    }
    runContextMenu(menu, screenPosition);
}

// The position only places the menu. No group is passed in, so the actions work on what the group
// model holds.
void ItemContextMenus::showGroupContextMenu(const QPoint& screenPosition)
{
    if (!isStateActive("Select") || !m.propertyModels)
        return;
    GroupPropertyModel* groups = m.propertyModels->groupPropertyModel();
    QMenu menu;
    menu.addAction(groups->action(GroupPropertyModel::SelectFixturesAction));
    menu.addAction(groups->action(GroupPropertyModel::SelectSharedFixturesAction));
    menu.addSeparator();
    menu.addAction(groups->action(GroupPropertyModel::DeleteAction));
    runContextMenu(menu, screenPosition);
}

void ItemContextMenus::showMediaClipContextMenu(const QPoint& screenPosition)
{
    QMenu menu;
    // In any other state the menu stays empty, and runContextMenu then shows nothing.
    if (isStateActive("Select") && m.propertyModels)
        menu.addAction(m.propertyModels->mediaClipPropertyModel()->action(MediaClipPropertyModel::Delete));
    runContextMenu(menu, screenPosition);
}

// As with groups, no space is named here: both entries are the space model's own actions and do
// not learn where on the canvas the click was.
void ItemContextMenus::showCanvasMenu(const QPoint& screenPosition)
{
    if (!isStateActive("Select") || !m.propertyModels)
        return;
    SpacePropertyModel* spaces = m.propertyModels->spacePropertyModel();
    QMenu menu;
    menu.addAction(spaces->action(SpacePropertyModel::SpaceEdits));
    menu.addSeparator();
    menu.addAction(spaces->action(SpacePropertyModel::Delete));
    runContextMenu(menu, screenPosition);
}
