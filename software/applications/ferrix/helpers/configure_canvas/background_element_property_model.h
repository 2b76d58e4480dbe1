#pragma once

#include <initializer_list>

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "korvel_widgets/property/abstract_property_model.h"
#include "output/background_element.h"

class QAction;

// The one background image that is being added or edited: its file, its pixel size, the
// scale measurement (a line drawn over the image and the real length it stands for) and
// the clip rectangle. The values are plain members: setting them changes nothing in the
// project until BackgroundElementModel::commitEdit builds an element from them.
//
// Used by BackgroundElementModel (loadElement when an edit starts, toElement at the
// commit), by the image editing scene and pages, and by the helpers that host them. Of the
// canvas model only property 0, the canvas length unit, is read.
class BackgroundElementPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        FilePath = 0,
        ImageSize = 1,
        ScaleLine = 2,
        ScaleLineStart = 3,
        ScaleLineEnd = 4,
        // The length of the scale line in image pixels.
        PixelLength = 5,
        // The canvas millimetres that the scale line stands for.
        RealLength = 6,
        NoProperty = 7,
        ClipRect = 8,
        ClipLeft = 9,
        ClipTop = 10,
        ClipWidth = 11,
        ClipHeight = 12,
    };
    enum ActionId
    {
        ResetClipRectAction = 0,
    };

    // The canvas model outlives this one.
    explicit BackgroundElementPropertyModel(AbstractPropertyModel* canvasModel, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    // True only when a new file path was taken; every other edit answers false, also when
    // it stored a value (the edit is not a command).
    bool setValue(int propertyId, const QVariant& value) override;
    bool offsetValue(int propertyId, const QVariant& offset) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;

    // Every value as for a new image, without a file.
    void clear();
    // The values of a stored element, keeping its scale and its place on the canvas.
    void loadElement(const BackgroundElement& element);
    // A new element (no id, no image resource yet) from the values.
    BackgroundElement toElement() const;
    void updateIcons();

    // Millimetres of canvas per image pixel.
    double scale() const { return m_realLength / m_pixelLength; }
    const QString& filePath() const { return m_filePath; }
    const QSize& imageSize() const { return m_imageSize; }
    const QLineF& scaleLine() const { return m_scaleLine; }
    double pixelLength() const { return m_pixelLength; }
    double realLength() const { return m_realLength; }
    const QRect& clipRect() const { return m_clipRect; }
    const QPointF& position() const { return m_position; }

private:
    bool setFilePath(const QString& path);
    void setScaleLine(const QLineF& line, std::initializer_list<int> announced);
    void setPixelLength(double length);
    void setClipRect(const QRect& rect);
    // The left (horizontal) or top edge; the width or height.
    void setClipStart(int value, bool horizontal);
    void setClipExtent(int value, bool horizontal);
    void announceAll();
    void updateResetAction();
    QRect imageRect() const;

    AbstractPropertyModel* m_canvasModel;
    QString m_filePath;
    QSize m_imageSize;
    QLineF m_scaleLine;
    double m_pixelLength = 1.0;
    double m_realLength = 1.0;
    QRect m_clipRect;
    QPointF m_position;
    QAction* m_resetAction;
};
