#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPen>
#include <QtGui/QRgb>
#include <QtWidgets/QGraphicsItem>

#include "ru_dev/plan/plan_fixture.h"

class FixtureInstance;
class GeometryCache;
class ItemUnderMouse;
class PlanFeedback;
class QGraphicsEllipseItem;
class QPoint;
class QSvgRenderer;
class Scene;
class ScenePlanIcons;
class Station;
class StationPlanPictures;
struct StationModel;
class UndoManager;
class ZelvoSelectionManager;
class ZelvoStateMachine;

// The context menus the plan items open at a screen point, once the clicked object is
// selected: a scene's; the selected fixtures' (mode 0, with the fixture and instance under
// the pointer); the selected stations' and devices'; the selected spaces'. An empty
// function opens nothing. Reached only on a right click.
struct ZelvoPlanItemMenus
{
    std::function<void(const QPoint& screenPosition, int32_t sceneId)> scene;
    std::function<void(const QPoint& screenPosition, int mode, int32_t fixtureId, int32_t instanceId)> fixtures;
    std::function<void(const QPoint& screenPosition)> stations;
    std::function<void(const QPoint& screenPosition)> spaces;
};

// What the plan items read while they follow the project and paint, and the menus they
// open. One is shared by every item of a canvas, or of a painter's preview, and outlives
// them: the items keep a reference, and painting reads only its plain pointers.
struct ZelvoPlanItemMembers
{
    ZelvoSelectionManager* selectionManager = nullptr;
    ZelvoStateMachine* stateMachine = nullptr;
    UndoManager* undoManager = nullptr;
    GeometryCache* geometryCache = nullptr;
    ItemUnderMouse* itemUnderMouse = nullptr;
    PlanFeedback* planFeedback = nullptr;
    ScenePlanIcons* scenePlanIcons = nullptr;
    const StationPlanPictures* stationPlanPictures = nullptr;
    ZelvoPlanItemMenus menus;

    // Null for other kinds and while none is set.
    QSvgRenderer* stationPlanPicture(int modelKind) const;
};

// What every plan item except spaces offers the canvas.
class AbstractZelvoPlanItem
{
public:
    virtual ~AbstractZelvoPlanItem() = default;
    // Re-reads the object's position and moves the item there.
    virtual void updatePosition() = 0;
    // The colour of the space the object lies in; 0 for none.
    virtual void setSpaceColour(QRgb colour) = 0;
    virtual QGraphicsItem* graphicsItem() = 0;
    // -1 when unknown.
    virtual int32_t spaceId() const = 0;
};

// The item store that made an item hears from it when it goes. Painter previews belong
// to no store and get the do-nothing callback.
class ZelvoPlanItemCallback
{
public:
    virtual ~ZelvoPlanItemCallback() = default;
    virtual void itemDestroyed(AbstractZelvoPlanItem* item) = 0;

    static ZelvoPlanItemCallback& doNothing();
};

// The scene icons of the plan in their normal and selected forms; a slot is empty when its
// file does not exist. The canvas reloads them when the theme changes.
class ScenePlanIcons
{
public:
    ScenePlanIcons();
    ~ScenePlanIcons();

    void load();
    // Scene types 0 (static), 1 (dynamic) and 2 (timeline); the normal icon stands in for
    // a missing selected one; null for other types.
    QSvgRenderer* renderer(int sceneType, bool selected) const;

private:
    std::array<std::unique_ptr<QSvgRenderer>, 6> m_renderers;
};

// A round icon disc on the plan: tinted with its space's colour, outlined, ringed while
// hovered.
class ZelvoPlanItem : public QGraphicsItem, public AbstractZelvoPlanItem
{
public:
    explicit ZelvoPlanItem(QGraphicsItem* parent);
    ~ZelvoPlanItem() override;

    virtual bool isHovered() const = 0;
    virtual void dimmedChanged(bool) {}
    virtual void paintIcon(QPainter* painter, const QRectF& iconRect) = 0;

    void setSpaceColour(QRgb colour) override;
    QGraphicsItem* graphicsItem() override { return this; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    const QColor& discColour() const { return m_discColour; }

    QRectF boundingRect() const override { return m_boundingRect; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    QRectF m_boundingRect{-150, -150, 300, 300};
    QRectF m_iconRect{-100, -100, 200, 200};
    QPainterPath m_shape;
    QColor m_discColour;
    bool m_dimmed = false;
    // White until a space colour is given.
    QBrush m_discBrush{Qt::white};
    QPen m_ringPen;
    QPen m_outlinePen;
};

class ZelvoPlanSceneItem : public ZelvoPlanItem
{
public:
    static constexpr int Type = UserType + 2;

    ZelvoPlanSceneItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members, QGraphicsItem* parent);
    // A painter's preview.
    ZelvoPlanSceneItem(const ZelvoPlanItemMembers& members, QGraphicsItem* parent);
    ~ZelvoPlanSceneItem() override;

    int type() const override { return Type; }

    void setFromScene(const Scene& scene);
    void setPreviewType(int sceneType);
    // A scene state of the scene state monitor; 0 is idle.
    void setPlaybackState(uint8_t state);

    void updatePosition() override;
    int32_t spaceId() const override { return m_spaceId; }
    bool isHovered() const override;
    void dimmedChanged(bool dimmed) override;
    void paintIcon(QPainter* painter, const QRectF& iconRect) override;

    int32_t sceneId() const { return m_sceneId; }
    int iconKind() const { return m_iconKind; }
    uint8_t playbackState() const { return m_playbackState; }
    QGraphicsEllipseItem* ring() const { return m_ring; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void rebuildRing();

    ZelvoPlanItemCallback& m_callback;
    const ZelvoPlanItemMembers& m;
    int32_t m_sceneId = -1;
    int m_iconKind = 255;
    int32_t m_spaceId = -1;
    uint8_t m_playbackState = 0;
    QGraphicsEllipseItem* m_ring = nullptr;
};

class ZelvoPlanStationItem : public ZelvoPlanItem
{
public:
    static constexpr int Type = UserType + 5;

    ZelvoPlanStationItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members, QGraphicsItem* parent);
    ZelvoPlanStationItem(const ZelvoPlanItemMembers& members, QGraphicsItem* parent);
    ~ZelvoPlanStationItem() override;

    int type() const override { return Type; }

    void setFromStation(const Station& station);
    // The hardware type of the model becomes the item's model kind.
    void setPreviewModel(const StationModel& model);

    void updatePosition() override;
    int32_t spaceId() const override { return m_spaceId; }
    bool isHovered() const override;
    void paintIcon(QPainter* painter, const QRectF& iconRect) override;

    int32_t stationId() const { return m_stationId; }
    uint8_t modelKind() const { return m_modelKind; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    ZelvoPlanItemCallback& m_callback;
    const ZelvoPlanItemMembers& m;
    int32_t m_stationId = -1;
    int32_t m_spaceId = -1;
    uint8_t m_modelKind = 255;
};

// A placed fixture on the canvas: the plan fixture item bound to the plan's feedback,
// selection and hovered object.
class ZelvoPlanFixtureItem : public PlanFixture, public AbstractZelvoPlanItem
{
public:
    // Above the spaces, below stations and scenes.
    static constexpr qreal Z_VALUE = 1;

    ZelvoPlanFixtureItem(ZelvoPlanItemCallback& callback, const ZelvoPlanItemMembers& members, QGraphicsItem* parent);
    ~ZelvoPlanFixtureItem() override;

    void updatePosition() override;
    bool elementsSelectable() const override { return true; }
    bool isElementSelected(int32_t elementId) const override;
    void showContextMenu(const QPointF& scenePosition, const QPoint& screenPosition) override;
    void updateLiveState() override;
    void updateInstanceInfo(const FixtureInstance& instance) override;

    void setSpaceColour(QRgb colour) override { PlanFixture::setSpaceColour(colour); }
    QGraphicsItem* graphicsItem() override { return this; }
    int32_t spaceId() const override { return m_spaceId; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    ZelvoPlanItemCallback& m_callback;
    const ZelvoPlanItemMembers& m;
    int32_t m_spaceId = -1;
};
