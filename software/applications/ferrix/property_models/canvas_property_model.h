#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include <QtCore/QSize>

#include "archive/object_ptr.h"
#include "core/length_units.h"
#include "korvel_widgets/property/abstract_property_model.h"

class Layout;
class ProjectProperties;
class UndoManager;
class ZelvoLengthStrategy;

namespace Archive {
class ObjectChangeSignal;
}

// The nine canvas properties: the display unit, the canvas size, its background colour and
// its grid. This model keeps the values itself, for the places that edit a canvas before a
// project exists; ProjectCanvasPropertyModel turns the same edits into commands on the open
// project's layout. A setter returns false, and announces nothing, for the value it holds.
class CanvasPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        Units = 0,
        CanvasWidth = 1,
        CanvasHeight = 2,
        CanvasSize = 3,
        BackgroundColour = 4,
        ShowGrid = 5,
        GridColour = 6,
        GridSpacing = 7,
        GridSubdivisions = 8,
    };
    enum ActionId
    {
        FitToBackground = 0,
        ShowGridAction = 1,
    };

    explicit CanvasPropertyModel(QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    // The grid's colour, spacing and subdivisions are shown only while the grid is.
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;

    // Formats lengths in the chosen unit.
    virtual std::shared_ptr<Korvel::LengthStrategy> lengthStrategy() const = 0;
    virtual bool setUnits(Korvel::LengthUnit units);
    virtual bool setCanvasWidth(uint width);
    virtual bool setCanvasHeight(uint height);
    virtual bool setCanvasSize(QSize size);
    virtual bool setBackgroundColour(uint colour);
    virtual bool setShowGrid(bool show);
    virtual bool setGridColour(uint colour);
    virtual bool setGridSpacing(uint spacing);
    virtual bool setGridSubdivisions(uint subdivisions);
    virtual bool fitToBackground() = 0;

protected:
    // Store and announce; each returns whether the value changed.
    bool storeUnits(Korvel::LengthUnit units);
    bool storeCanvasSize(const QSize& size,
                         std::initializer_list<int> announced = {CanvasWidth, CanvasHeight, CanvasSize});
    bool storeBackgroundColour(uint32_t colour);
    bool storeShowGrid(bool show);
    bool storeGridColour(uint32_t colour);
    bool storeGridSpacing(int32_t spacing);
    bool storeGridSubdivisions(int32_t subdivisions);

    QAction* fitToBackgroundAction() const { return m_fitToBackgroundAction; }

private:
    Korvel::LengthUnit m_units = Korvel::LengthUnit::None;
    QSize m_canvasSize{8000, 6000};
    int32_t m_gridSpacing = 100;
    // 0: the palette's colour.
    uint32_t m_backgroundColour = 0;
    bool m_showGrid = false;
    uint32_t m_gridColour = 0;
    int32_t m_gridSubdivisions = 0;
    QAction* m_fitToBackgroundAction = nullptr;
};

// The canvas of the open project: its layout (array 23, object 0) and the unit of its
// project properties, kept in step through the engine's change fan-out. Each edit is one
// command; the cached values change only when the commit's notification arrives. Made
// once by the engine.
class ProjectCanvasPropertyModel : public CanvasPropertyModel
{
    Q_OBJECT

public:
    // Edits go through the undo manager; the lengths are shown in the application's unit.
    ProjectCanvasPropertyModel(UndoManager* undoManager, std::shared_ptr<ZelvoLengthStrategy> lengths,
                               QObject* parent = nullptr);

    QAction* action(int actionId) const override;
    void retranslate() override;
    void updateIcons();

    std::shared_ptr<Korvel::LengthStrategy> lengthStrategy() const override;
    bool setUnits(Korvel::LengthUnit units) override;
    bool setCanvasWidth(uint width) override;
    bool setCanvasHeight(uint height) override;
    bool setBackgroundColour(uint colour) override;
    bool setShowGrid(bool show) override;
    bool setGridColour(uint colour) override;
    bool setGridSpacing(uint spacing) override;
    bool setGridSubdivisions(uint subdivisions) override;
    bool fitToBackground() override;

    // The size policy of the layout size commands: a canvas is never made smaller than
    // what is placed on it.
    void fitContents(uint layoutId, QSize& size) const;

    // From the engine.
    void loadProject();
    void onLayoutChanged();
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal& change);
    void clear();

private:
    int32_t layoutId() const;
    void applyProjectProperties(const ProjectProperties& properties);
    void refreshFromLayout();

    Archive::ConstObjectPtr<Layout> m_layout;
    UndoManager* m_undoManager;
    std::shared_ptr<ZelvoLengthStrategy> m_lengths;
    QAction* m_showGridAction = nullptr;
};
