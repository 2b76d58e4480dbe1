#pragma once

#include <functional>
#include <memory>

#include <QtCore/QUuid>

#include "appengine/services/editing_context.h"
#include "appengine/zelvo_state.h"
#include "canvas/item_painter.h"
#include "canvas/zelvo_plan_items.h"

class StationLibrary;
class ThemeLibrary;
class ZelvoContextManager;
class ZelvoPlanStationItem;
struct StationModel;

// Places stations (touch panels and the touch application) of the model chosen in the
// station library where the user clicks or drops, and moves or copies a station item
// dragged on the canvas, into whichever space it is dropped on. A single plain placement
// of a touch model runs the device configuration helper, which creates the station
// configured; Ctrl+clicks create stations directly.
//
// GUI thread only.
class StationPainter : public ItemPainter
{
    Q_OBJECT

public:
    // Runs the touch-station configuration helper modally for a new device of the model
    // at the location; the helper creates the station.
    using ConfigureHelperRunner = std::function<void(const StationModel& model, const SpaceLocation& location)>;

    // What the painter works through: the editing context's state machine is the painter's
    // mode's, and the preview reads the item members. The canvas is made after the painter
    // and reached through the getter only while the painter runs.
    struct Members
    {
        EditingContext editing;
        GeometryCache* geometryCache = nullptr;
        ZelvoContextManager* contextManager = nullptr;
        const StationLibrary* stationLibrary = nullptr;
        // Gives a new touch station its default theme; may be null.
        const ThemeLibrary* touchThemes = nullptr;
        std::function<ZelvoPlanScene*()> canvas;
        ZelvoPlanItemMembers items;
    };

    explicit StationPainter(Members members);
    ~StationPainter() override;

    void selectModel(const QUuid& key);
    // Runs the drag of the model from the library; a drag of half a second or more ends the
    // painter, while a quick press leaves it armed for clicks.
    void startDrag(const QUuid& key, QObject* source);
    void startMoving(Archive::ObjectId station, const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void retranslate() { updateTexts(); }
    void setConfigureHelperRunner(ConfigureHelperRunner runner) { m_configureHelper = std::move(runner); }

    void finishMoving() override;
    bool canDrop() override { return isOverSpace(); }
    void setPreviewTint(QRgb colour) override;
    void createAt(const SpaceLocation& location, bool finishing) override;
    void copyTo(const SpaceLocation& location) override;
    void moveTo(const SpaceLocation& location) override;
    void deactivate() override;

    const QUuid& stationModelKey() const { return m_stationModelKey; }
    Archive::ObjectId movingStation() const { return m_movingStation; }
    bool isDropping() const { return m_dropping; }
    const ZelvoStateText& stateText() const { return m_stateText; }
    ZelvoPlanStationItem* preview() const { return m_preview.get(); }
    bool isPreviewItem(const QGraphicsItem* item) const;

signals:
    void stationModelKeyChanged(const QUuid& key);

protected:
    void outsidePlanChanged(bool outside) override;

private:
    static ZelvoPlanStationItem* makePreview(const ZelvoPlanItemMembers& items);
    const StationModel* chosenModel() const;
    void setStationModelKey(const QUuid& key);
    void clearStationSelection();
    void updateTexts();
    void updatePreviewModel();

    // Before the preview, which reads its item members until it goes.
    Members m;
    ZelvoStateText m_stateText;
    QUuid m_stationModelKey;
    Archive::ObjectId m_movingStation = Archive::INVALID_OBJECT;
    bool m_dropping = false;
    std::unique_ptr<ZelvoPlanStationItem> m_preview;
    ConfigureHelperRunner m_configureHelper;
};
