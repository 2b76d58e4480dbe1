#pragma once

#include <cstdint>

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtGui/QRgb>

class ArrayCreationToolPropertyModel;
class ArrayRotationHandle;
class QPainter;
class QPalette;
struct ArrayOutlinePair;

namespace FixtureArray {
class ErrorStatus;
}

// Draws the array creation tool over the plan: every element's footprint, coloured where
// it lies outside the target space or beyond the project's capacity, the numbering path
// with its start marker, the array's outline, the rotation handle and the resize cursor.
class ArrayCreationToolPainter : public QObject
{
    Q_OBJECT

public:
    ArrayCreationToolPainter(ArrayOutlinePair& outline, ArrayRotationHandle& handle,
                             ArrayCreationToolPropertyModel* model, QObject* parent = nullptr);

    // The colour of the space, 0 when there is no such space or it has none.
    void setSpaceColour(uint32_t spaceId);
    QRgb spaceColour() const { return m_spaceColour; }

    void paint(QPainter* painter, const QPalette& palette) const;
    void paintElements(QPainter* painter, const QPalette& palette) const;
    void paintScanPath(QPainter* painter, const QPalette& palette, const QPointF& origin) const;
    void paintOutline(QPainter* painter, const QPalette& palette) const;

private:
    QRgb m_spaceColour = 0;
    ArrayCreationToolPropertyModel* m_model;
    ArrayOutlinePair& m_outline;
    ArrayRotationHandle& m_handle;
    FixtureArray::ErrorStatus* m_errorStatus;
};
