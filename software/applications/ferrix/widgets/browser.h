#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QtWidgets/QListView>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"
#include "stream/bitvector.h"
#include "widgets/top_level_tile_widget.h"

class CanvasServices;
class FixtureFilterModel;
class FixturePainter;
class IdChangeSet;
class ItemContextMenus;
class ItemUnderMouse;
class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;
class SceneBrowserItemDelegate;
class SelectionModelBridge;
class WorkspaceServices;
class ZelvoContextManager;
class ZelvoPlanScene;

// One list of the browser: rows under the pointer are highlighted on the canvas, and an
// empty list says so over its whole viewport.
class BrowserItemView : public QListView
{
    Q_OBJECT

public:
    enum Kind
    {
        FixtureList,
        StationList,
        SceneList,
        SpaceList,
        MediaList,
    };

    // The menus a right click on a row opens, each at a screen point: the selected
    // fixtures' (with the fixture under the pointer), the scene's, the selected stations'
    // and devices', the media clips', the selected groups' and the spaces'.
    struct ContextMenus
    {
        // `renameRow` starts the clicked row's rename in place; empty where the row is not the
        // only one selected.
        std::function<void(const QPoint& screenPosition, int32_t fixtureId, const std::function<void()>& renameRow)>
            fixtures;
        std::function<void(const QPoint& screenPosition, int32_t sceneId)> scene;
        std::function<void(const QPoint& screenPosition)> stations;
        std::function<void(const QPoint& screenPosition)> mediaClips;
        std::function<void(const QPoint& screenPosition)> groups;
        std::function<void(const QPoint& screenPosition)> spaces;

        // The rows open the items' own menus, as the canvas does (the browser names no
        // instance of a fixture).
        static ContextMenus of(ItemContextMenus& menus);
    };

    // Rows are hovered in the canvas's item under the mouse, fixtures dragged to its
    // painter and spaces fitted in its view.
    BrowserItemView(Kind kind, const EditingContext& editing, const CanvasServices& canvas, ContextMenus menus,
                    QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }
    void hoverIndex(const QModelIndex& index);
    // The whole name of the row at the viewport point when the row can show it only
    // elided (its tool tip then says it); empty otherwise.
    QString elidedNameAt(const QPoint& at) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void showContextMenu(const QPoint& at);
    bool isActive(class QAbstractState* state) const;

    Kind m_kind;
    EditingContext m_editing;
    ItemUnderMouse* m_hover;
    ZelvoPlanScene* m_planScene;
    FixturePainter* m_fixturePainter;
    ContextMenus m_menus;
    QString m_emptyText;
};

// The column beside the canvas that lists the project's objects by kind: fixtures, devices,
// scenes, spaces with their groups, and media. It keeps its lists' selection in step with
// the application's, follows the UI context and the editor modes, and lets the user rename
// rows in place and open scenes.
class Browser : public TranslatableWidget<TopLevelTileWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT

public:
    enum Page
    {
        FixturesPage = 1,
        GroupsPage = 2,
        DevicesPage = 3,
        ScenesPage = 4,
        SpacesPage = 5,
        MediaPage = 6,
    };

    // The lists show the workspace's object lists; the rows' menus are the menus given.
    Browser(const EditingContext& editing, const WorkspaceServices& workspace, const CanvasServices& canvas,
            BrowserItemView::ContextMenus menus, QWidget* parent = nullptr);
    ~Browser() override;

    void showPage(int context);
    void showPageForContext(int context);
    // The context whose page is on show; -1 when none is.
    int shownPageContext() const;
    void activateFixturesPage();
    void selectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void revealObject(int arrayId, int objectId);
    void updateIcons();
    void retranslateUi() override;
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

    QStackedWidget* pages() const { return m_pages; }
    BrowserItemView* list(BrowserItemView::Kind kind) const { return m_lists[size_t(kind)]; }
    QAction* pageAction(int context) const;
    FixtureFilterModel* fixtureFilter() const { return m_fixtureFilter; }
    int rememberedPage() const { return m_rememberedPage; }

protected:
    bool event(QEvent* event) override;

private:
    void buildLists();
    void wireStates();
    void onContextChanged();
    void onEditedSceneChanged();
    void setFixtureFilter(const bitvector& fixtures);
    bool sceneEditorActive() const;

    EditingContext m_editing;
    const WorkspaceServices& m_workspace;
    const CanvasServices& m_canvas;
    BrowserItemView::ContextMenus m_menus;
    ZelvoContextManager* m_contextManager;
    QStackedWidget* m_pages = nullptr;
    std::array<BrowserItemView*, 5> m_lists{};
    FixtureFilterModel* m_fixtureFilter = nullptr;
    std::array<SelectionModelBridge*, 5> m_selectionModels{};
    SceneBrowserItemDelegate* m_sceneDelegate = nullptr;
    // Fixtures, Devices, Scenes, Spaces, Media.
    std::array<QAction*, 5> m_pageActions{};
    QActionGroup* m_pageGroup = nullptr;
    QToolBar* m_toolBar = nullptr;
    int m_rememberedPage = FixturesPage;
};
