/*
 * Keeps the file, size, scale measurement and crop of one image, and announces each change to the
 * views. setValue hands an edit to a private setter, which drops a value equal to the stored one,
 * stores a new one together with the values that depend on it, and then notifies. Scale line and
 * pixel length are tied this way, as are the four crop numbers and the crop rectangle. clear,
 * loadElement and a newly picked file replace the values in one go and announce them all
 * afterwards.
 */
#include "helpers/configure_canvas/background_element_property_model.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QAction>
#include <QtGui/QImageReader>

#include "appengine/style/zelvo_app_theme.h"
#include "core/length_units.h"
#include "widgets/action_texts.h"

namespace {

// The size the file declares, without decoding it; invalid without a readable file.
QSize declaredImageSize(const QString& path)
{
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    // The content decides the format, so a PNG file named .jpg still reports its size. This has to
    // be set before size() opens the file.
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

} // namespace

BackgroundElementPropertyModel::BackgroundElementPropertyModel(AbstractPropertyModel* canvasModel, QObject* parent)
    : AbstractPropertyModel(parent), m_canvasModel(canvasModel), m_resetAction(new QAction(this))
{
    m_resetAction->setEnabled(false);
    // Going through setClipRect tells the views about the new crop and switches the action off
    // again, since crop and image then have the same size.
    connect(m_resetAction, &QAction::triggered, this, [this] { setClipRect(imageRect()); });
    retranslate();
}

QVariant BackgroundElementPropertyModel::value(int propertyId) const
{
    switch (propertyId) {
    case FilePath:
        return m_filePath;
    case ImageSize:
        return m_imageSize;
    case ScaleLine:
        return m_scaleLine;
    case ScaleLineStart:
        return m_scaleLine.p1();
    case ScaleLineEnd:
        return m_scaleLine.p2();
    case PixelLength:
        return m_pixelLength;
    case RealLength:
        return m_realLength;
    case ClipRect:
        return m_clipRect;
    case ClipLeft:
        return m_clipRect.left();
    case ClipTop:
        return m_clipRect.top();
    case ClipWidth:
        return m_clipRect.width();
    case ClipHeight:
        return m_clipRect.height();
    default:
        return QVariant();
    }
}

// ImageSize has no case here: the size follows from the file alone, and an attempt to set it ends
// in the default branch.
bool BackgroundElementPropertyModel::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case FilePath:
        return setFilePath(value.toString());
    case ScaleLine:
        // The list names the ids to announce. An edit of one end leaves the other end out, and the
        // whole line comes last.
        setScaleLine(value.toLineF(), {ScaleLineStart, ScaleLineEnd, ScaleLine});
        break;
    case ScaleLineStart:
        setScaleLine(QLineF(value.toPointF(), m_scaleLine.p2()), {ScaleLineStart, ScaleLine});
        break;
    case ScaleLineEnd:
        setScaleLine(QLineF(m_scaleLine.p1(), value.toPointF()), {ScaleLineEnd, ScaleLine});
        break;
    case PixelLength:
        setPixelLength(value.toDouble());
        break;
    case RealLength: {
        const double length = value.toDouble();
        // The comparison ends the round trip in which a spin box sets the model and the model's
        // notification sets the spin box.
        if (length != m_realLength) {
            m_realLength = length;
            notifyValueChanged(RealLength);
        }
        break;
    }
    case ClipRect:
        setClipRect(value.toRect());
        break;
    case ClipLeft:
    case ClipTop:
        setClipStart(value.toInt(), propertyId == ClipLeft);
        break;
    case ClipWidth:
    case ClipHeight:
        setClipExtent(value.toInt(), propertyId == ClipWidth);
        break;
    default:
        break;
    }
    return false;
}

bool BackgroundElementPropertyModel::offsetValue(int, const QVariant&)
{
    return false;
}

AbstractPropertyModel::Flags BackgroundElementPropertyModel::flags(int) const
{
    return Flags(Enabled | Visible);
}

QAction* BackgroundElementPropertyModel::action(int actionId) const
{
    return actionId == ResetClipRectAction ? m_resetAction : nullptr;
}

QList<int> BackgroundElementPropertyModel::propertyIds() const
{
    // The order matters, because announceAll and the pages' refreshAll follow it. ImageSize comes
    // before PixelLength and ClipRect, so the pages widen their spin box ranges before the values
    // arrive; the other way round, a value could be cut to the range of the previous image.
    return {FilePath, ImageSize, ScaleLine, ScaleLineStart, ScaleLineEnd, PixelLength, RealLength, NoProperty,
            ClipRect, ClipLeft, ClipTop, ClipWidth, ClipHeight};
}

void BackgroundElementPropertyModel::retranslate()
{
    setActionTextAndToolTip(m_resetAction, tr("Reset to image size"), QString());
}

void BackgroundElementPropertyModel::updateIcons()
{
    m_resetAction->setIcon(
        ZelvoAppTheme::icon(QStringLiteral("reset"), {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off}}));
}

void BackgroundElementPropertyModel::clear()
{
    m_filePath.clear();
    m_imageSize = QSize();
    m_scaleLine = QLineF();
    // Both lengths go to 1 and not to 0, so that scale() has a divisor and gives 1.
    m_pixelLength = 1.0;
    m_realLength = 1.0;
    m_clipRect = QRect();
    m_position = QPointF();
    // Announced only once all members are set: a listener told of one value may read another, as
    // the crop page reads the image size.
    announceAll();
    updateResetAction();
}

void BackgroundElementPropertyModel::loadElement(const BackgroundElement& element)
{
    m_filePath = element.name();
    m_imageSize = declaredImageSize(m_filePath);
    m_scaleLine = QLineF();
    // A whole number of millimetres over the pixels it spans keeps the stored scale. A
    // stored scale that is not positive has no such pair; the image then starts at one
    // millimetre per pixel instead of dividing by zero.
    const double scale = element.scale();
    if (scale > 0 && std::isfinite(scale)) {
        // A scale of 2.5 gives 3 mm over 1.2 pixels, a scale of 0.04 gives 1 mm over 25 pixels.
        m_realLength = std::ceil(scale);
        m_pixelLength = m_realLength / scale;
    } else {
        m_realLength = 1.0;
        m_pixelLength = 1.0;
    }
    m_clipRect = element.clipRect().toRect();
    m_position = element.position();
    announceAll();
    updateResetAction();
}

BackgroundElement BackgroundElementPropertyModel::toElement() const
{
    return BackgroundElement(QUuid(), m_filePath, scale(), m_position, QRectF(m_clipRect), 0);
}

bool BackgroundElementPropertyModel::setFilePath(const QString& path)
{
    const QSize size = declaredImageSize(path);
    // The size is compared too: the same path whose picture now has other dimensions counts as a
    // new image and loses its scale and crop.
    if (path == m_filePath && size == m_imageSize) {
        // Picked again: nothing of the model changes, a picture of the same size keeps its
        // scale and crop, but the views read the file anew, as it may have changed on disk.
        notifyValueChanged(FilePath);
        return false;
    }
    // The position is left alone, so another picture chosen while an element is edited takes over
    // its place on the canvas.
    m_filePath = path;
    m_imageSize = size;
    m_scaleLine = QLineF();
    m_pixelLength = 1.0;
    // Without a canvas unit the canvas counts in tens of millimetres.
    const auto unit = m_canvasModel ? m_canvasModel->value(0).value<Korvel::LengthUnit>() : Korvel::LengthUnit::None;
    // One pixel starts as 10 mm on a canvas without a unit, which is also assumed without a canvas
    // model, and as 1 mm otherwise.
    m_realLength = unit == Korvel::LengthUnit::None ? 10.0 : 1.0;
    m_clipRect = imageRect();
    announceAll();
    updateResetAction();
    return true;
}

void BackgroundElementPropertyModel::setScaleLine(const QLineF& line, std::initializer_list<int> announced)
{
    if (line == m_scaleLine)
        return;
    m_scaleLine = line;
    for (int id : announced)
        notifyValueChanged(id);
    const double length = line.length();
    if (length != m_pixelLength) {
        // Written directly and not through setPixelLength, which would erase the line just stored.
        // A line from (0, 0) to (300, 400) gives 500 pixels.
        m_pixelLength = length;
        notifyValueChanged(PixelLength);
    }
}

void BackgroundElementPropertyModel::setPixelLength(double length)
{
    if (length == m_pixelLength)
        return;
    m_pixelLength = length;
    // A typed length no longer belongs to the drawn line.
    if (!m_scaleLine.isNull()) {
        m_scaleLine = QLineF();
        notifyValueChanged(ScaleLineStart);
        notifyValueChanged(ScaleLineEnd);
        notifyValueChanged(ScaleLine);
    }
    notifyValueChanged(PixelLength);
}

void BackgroundElementPropertyModel::setClipRect(const QRect& rect)
{
    // A rectangle dragged to the left or upwards has a negative extent, so it is turned round
    // before the cut. In an image 800 wide, a crop from 700 with width 300 ends up 100 wide.
    const QRect clipped = rect.normalized().intersected(imageRect());
    if (clipped == m_clipRect)
        return;
    m_clipRect = clipped;
    for (int id : {ClipRect, ClipLeft, ClipTop, ClipWidth, ClipHeight})
        notifyValueChanged(id);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipStart(int value, bool horizontal)
{
    const int image = horizontal ? m_imageSize.width() : m_imageSize.height();
    // The last pixel is the furthest start, which leaves an extent of at least one.
    int start = std::min(value, image - 1);
    if (start < 1)
        start = 0;
    if (start == (horizontal ? m_clipRect.left() : m_clipRect.top()))
        return;
    // The rectangle moves, keeping its extent as far as the image allows.
    if (horizontal) {
        // With an image 800 wide and a crop of 500 from 0, a start of 600 leaves a width of 200.
        // Moving back to 100 keeps the 200; the former width is not remembered.
        m_clipRect.moveLeft(start);
        m_clipRect.setWidth(std::min(image - start, m_clipRect.width()));
    } else {
        m_clipRect.moveTop(start);
        m_clipRect.setHeight(std::min(image - start, m_clipRect.height()));
    }
    notifyValueChanged(horizontal ? ClipLeft : ClipTop);
    notifyValueChanged(horizontal ? ClipWidth : ClipHeight);
    notifyValueChanged(ClipRect);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipExtent(int value, bool horizontal)
{
    int extent = std::min(value, horizontal ? m_imageSize.width() : m_imageSize.height());
    // Zero and negative input also become 1, so typing cannot empty the crop.
    if (extent < 2)
        extent = 1;
    if (extent == (horizontal ? m_clipRect.width() : m_clipRect.height()))
        return;
    // The left or top edge stays; only the whole rectangle (id 8) is cut to the image.
    if (horizontal)
        m_clipRect.setWidth(extent);
    else
        m_clipRect.setHeight(extent);
    notifyValueChanged(horizontal ? ClipWidth : ClipHeight);
    notifyValueChanged(ClipRect);
    updateResetAction();
}

void BackgroundElementPropertyModel::announceAll()
{
    for (int id : propertyIds())
        notifyValueChanged(id);
}

void BackgroundElementPropertyModel::updateResetAction()
{
    // Only the sizes are compared. Moving the left edge of a full crop to 10 in an image 800 wide
    // cuts the width to 790 and so enables the action.
    m_resetAction->setEnabled(m_clipRect.size() != m_imageSize);
}

QRect BackgroundElementPropertyModel::imageRect() const
{
    return QRect(QPoint(0, 0), m_imageSize);
}
