/*
 * Draws and measures the application's widgets on top of Fusion, which gets every element not
 * handled here. Sizes, geometry and drawing belong together: sizeFromContents reserves the room
 * that subElementRect and subControlRect divide, and the draw methods ask for those rects through
 * proxy(), so a length changed in one place usually has to change in the others. Colours come from
 * the option's palette or from m_palette, which is loaded once in the constructor. polish prepares
 * widgets with palettes, window flags and hover, and the drawing relies on that.
 */
#include "appengine/style/zelvo_style.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTextEdit>

#include "appengine/style/zelvo_app_theme.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace zelvo_style_detail {

// A designed length scaled to the screen, as a double and truncated.
double styleScaled(double length)
{
    return Korvel::dpiScaled(length);
}

// Truncates, so a sum of scaled parts can be smaller than the scaled sum: at a factor of 1.25,
// lengths of 11 and 10 give 13 + 12 = 25, while 21 gives 26.
int styleScaledInt(double length)
{
    return int(Korvel::dpiScaled(length));
}

// The one derived colour of the style: darker for light colours, lighter for dark ones, so
// that a pressed or hovered control always stands apart from its base.
QColor styleDarker(const QColor& colour, int factor)
{
    // The factor is a percentage of the colour's value, divided by for darker and multiplied by
    // for lighter. At 133 a grey of 200 drops to about 150, and a grey of 40, whose lightness is
    // 0.16, rises to about 53.
    return colour.lightnessF() > 0.25 ? colour.darker(factor) : colour.lighter(factor);
}

bool styleEnabled(const QStyleOption* option)
{
    return option->state & QStyle::State_Enabled;
}

// The Active group for an enabled option, else the Disabled group.
QPalette::ColorGroup styleGroup(const QStyleOption* option)
{
    // Inactive is never picked, so a control keeps its Active colours in a window without the
    // focus.
    return styleEnabled(option) ? QPalette::Active : QPalette::Disabled;
}

QColor styleColourByState(const QStyleOption* option, QPalette::ColorRole role)
{
    return option->palette.color(styleGroup(option), role);
}

qreal windowPixelRatio(const QWidget* widget)
{
    if (!widget)
        return 1.0;
    return widget->window()->devicePixelRatioF();
}

// Every colour group of the role takes the colour, then the Disabled group its own.
void setForGroups(QPalette& palette, QPalette::ColorRole role, const QColor& all, const QColor& disabled)
{
    // All includes Disabled, so this line has to come first; the other way round it would write
    // over the disabled colour.
    palette.setColor(QPalette::All, role, all);
    palette.setColor(QPalette::Disabled, role, disabled);
}

QPalette buttonPaletteWith(const ZelvoStyle* style, ZelvoStyle::ColourRole fill, ZelvoStyle::ColourRole text)
{
    if (!style)
        return QPalette();
    const ZelvoStyle::Palette& source = style->stylePalette();
    // The copy to the base class keeps the standard roles and drops the style's own. The fill and
    // text colours are therefore put into Button and ButtonText, the roles that drawButtonPanel
    // and drawPushButtonLabel use.
    QPalette palette = static_cast<const QPalette&>(source);
    const QPalette::ColorGroup current = source.currentColorGroup();
    setForGroups(palette, QPalette::Button, source.roleColour(current, fill),
                 source.roleColour(QPalette::Disabled, fill));
    setForGroups(palette, QPalette::ButtonText, source.roleColour(current, text),
                 source.roleColour(QPalette::Disabled, text));
    return palette;
}

// The opacity of a drawing shown off that has no disabled drawing of its own. On the window
// colour of either theme it leaves the drawing about as far from the background as the
// theme's own disabled drawings are: #8a8a8a in place of #fcfcfc on #1e2124, and in place of
// #0f0f0f on #f7f7f7. The base style's disabled pixmap maps a light drawing on a dark window
// to a light grey that reads as on.
constexpr qreal DISABLED_ICON_OPACITY = 0.47;

} // namespace zelvo_style_detail

using zelvo_style_detail::styleColourByState;
using zelvo_style_detail::styleDarker;
using zelvo_style_detail::styleGroup;
using zelvo_style_detail::styleEnabled;
using zelvo_style_detail::styleScaled;
using zelvo_style_detail::styleScaledInt;

// QProxyStyle takes ownership of the Fusion style made here. On a theme change ZelvoAppTheme
// installs a new ZelvoStyle instead of reloading this one, so what is derived from m_palette, such
// as the cached arrows, goes away with the old style.
ZelvoStyle::ZelvoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    m_palette.clearRoleColours();
    m_palette.load();
}

ZelvoStyle::~ZelvoStyle() = default;

const ZelvoStyle* ZelvoStyle::current()
{
    // Null when the application runs under another style; the colour getters then return an
    // invalid colour, and colourSwatchIcon falls back to the default palette.
    return qobject_cast<const ZelvoStyle*>(QApplication::style());
}

QPalette ZelvoStyle::standardPalette() const
{
    return static_cast<const QPalette&>(m_palette);
}

// --- Shared drawing ---------------------------------------------------------------------

QPen ZelvoStyle::stylePen(const QColor& colour, qreal width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void ZelvoStyle::drawFrame(QPainter* painter, const QRect& rect, const QPen& pen, const QBrush& brush, int radius)
{
    // Only the radius is scaled here. The rect and the pen's width are used as given, so callers
    // scale the pen themselves.
    drawRoundedRect(painter, QRectF(rect), pen, brush, styleScaled(radius));
}

void ZelvoStyle::drawColouredFrame(QPainter* painter, const QRect& rect, const QColor& border, const QColor& fill,
                                   int radius)
{
    // An invalid colour leaves its part out: without a valid border only the fill is drawn,
    // without a valid fill only the outline.
    const QPen pen = border.isValid() ? stylePen(border, styleScaled(2)) : QPen(Qt::NoPen);
    const QBrush brush = fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush);
    drawFrame(painter, rect, pen, brush, radius);
}

// Strokes an open angle whose tip touches the middle of one side of the rect, so the rect's
// proportions set how steep it is. For ArrowDown in a rect of 11 x 6 at the origin the points are
// (0, 0), (5.5, 6) and (11, 0). An unknown kind draws nothing.
void ZelvoStyle::drawChevron(QPainter* painter, int kind, const QRectF& rect, const QPen& pen)
{
    QPainterPath path;
    switch (kind) {
    case ArrowUp:
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.center().x(), rect.top());
        path.lineTo(rect.bottomRight());
        break;
    case ArrowDown:
        path.moveTo(rect.topLeft());
        path.lineTo(rect.center().x(), rect.bottom());
        path.lineTo(rect.topRight());
        break;
    case ArrowLeft:
        path.moveTo(rect.topRight());
        path.lineTo(rect.left(), rect.center().y());
        path.lineTo(rect.bottomRight());
        break;
    case ArrowRight:
        path.moveTo(rect.topLeft());
        path.lineTo(rect.right(), rect.center().y());
        path.lineTo(rect.bottomLeft());
        break;
    default:
        return;
    }
    const QPainter::RenderHints oldHints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(path, pen);
    // Switching hints on only adds to those already set, so all are cleared before the old set is
    // put back; otherwise antialiasing would stay on for whatever the caller draws next.
    painter->setRenderHints(painter->renderHints(), false);
    painter->setRenderHints(oldHints, true);
}

void ZelvoStyle::drawDot(QPainter* painter, const QPointF& centre, const QBrush& brush)
{
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = styleScaled(4);
    painter->drawEllipse(centre, radius, radius);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

QPixmap ZelvoStyle::tintedPixmap(int kind, QPalette::ColorGroup group, int size, qreal devicePixelRatio,
                                 const QPalette& palette)
{
    // The pixmap is sized in device pixels, while its ratio lets the painter work in logical ones:
    // size 16 at ratio 1.5 makes 24 pixels, drawn on as 16.
    const int pixels = int(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const qreal w = styleScaled(2);
    QRectF box;
    // The box is twice as long as it is deep, centred, with half a pen left free at both ends of
    // its long side. Size 16 with a pen of 2 gives an up arrow (1, 4.5, 14, 7), which leaves 4.5
    // above and 4.5 below.
    if (kind == ArrowUp || kind == ArrowDown)
        box = QRectF(w / 2, (size + w) / 4, size - w, (size - w) / 2);
    else
        box = QRectF((size + w) / 4, w / 2, (size - w) / 2, size - w);
    QPainter painter(&pixmap);
    drawChevron(&painter, kind, box, stylePen(palette.color(group, QPalette::WindowText), w));
    return pixmap;
}

QIcon ZelvoStyle::tintedIcon(int kind, int size, qreal devicePixelRatio, const QPalette& palette)
{
    QIcon icon;
    icon.addPixmap(tintedPixmap(kind, QPalette::Active, size, devicePixelRatio, palette), QIcon::Normal, QIcon::Off);
    // With a disabled pixmap of its own the icon does not ask the style to generate one, so the
    // fading in generatedIconPixmap is not applied to these arrows.
    icon.addPixmap(tintedPixmap(kind, QPalette::Disabled, size, devicePixelRatio, palette), QIcon::Disabled,
                   QIcon::Off);
    return icon;
}

QIcon ZelvoStyle::metricArrowIcon(int kind, QStyle::PixelMetric metric, qreal devicePixelRatio, const QStyle* style)
{
    return tintedIcon(kind, style->pixelMetric(metric), devicePixelRatio, style->standardPalette());
}

std::pair<QIcon, QIcon> ZelvoStyle::leftRightArrowIcons(QStyle::PixelMetric metric, qreal devicePixelRatio,
                                                        const QStyle* style)
{
    return {metricArrowIcon(ArrowLeft, metric, devicePixelRatio, style),
            metricArrowIcon(ArrowRight, metric, devicePixelRatio, style)};
}

// Radii of 50 percent turn the square into a circle. The half-pixel inset makes room for the
// outline: at size 16 the path runs from 0.5 to 15.5 and its one-pixel stroke from 0 to 16, so
// nothing is cut at the edge.
QIcon ZelvoStyle::colourSwatchIcon(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const ZelvoStyle* style = current();
    const QColor outline = style ? style->stylePalette().color(QPalette::WindowText)
                                 : QPalette().color(QPalette::WindowText);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(stylePen(outline, 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 50, 50, Qt::RelativeSize);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

// Makes a tile of 2a by 2a that repeats without a seam. Stripes cover the points where x + y lies
// between a and 2a or between 3a and 4a: for a = 8 that is 8 to 16 and 24 to 32, and the step of
// 16 equals the tile's side.
QBrush ZelvoStyle::hatchBrush(int a, qreal devicePixelRatio, const QColor& colour1, const QColor& colour2)
{
    const int pixels = int(2 * a * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stripes = colour1;
    // With a second colour the first fills the ground and the second draws the stripes; without
    // one the first draws the stripes and the gaps stay transparent.
    if (colour2.isValid()) {
        painter.fillRect(QRectF(0, 0, 2 * a, 2 * a), colour1);
        stripes = colour2;
    }
    painter.setBrush(stripes);
    const QPointF band[] = {{qreal(a), 0}, {2.0 * a, 0}, {0, 2.0 * a}, {0, qreal(a)}};
    const QPointF corner[] = {{2.0 * a, qreal(a)}, {2.0 * a, 2.0 * a}, {qreal(a), 2.0 * a}};
    painter.drawPolygon(band, 4);
    painter.drawPolygon(corner, 3);
    painter.end();
    return QBrush(pixmap);
}

QBrush ZelvoStyle::backgroundBrush(int kind, qreal devicePixelRatio)
{
    // A default-constructed QPalette takes the application's palette, so the hatches follow its
    // Text and AlternateBase, while Positive comes from the style. A kind other than 1, 2 or 3
    // gives an empty brush, which paints nothing.
    const QPalette application;
    switch (kind) {
    case 1:
        return QBrush(colour(Positive));
    case 2:
        return hatchBrush(8, devicePixelRatio, colour(Positive), application.color(QPalette::AlternateBase));
    case 3:
        return hatchBrush(8, devicePixelRatio, application.color(QPalette::Text),
                          application.color(QPalette::AlternateBase));
    default:
        return QBrush();
    }
}

// The outline runs clockwise. arcTo counts angles anticlockwise from three o'clock, so 90 with a
// sweep of -180 goes from the top over the right side to the bottom, and 270 with -180 from the
// bottom over the left side back to the top. The rect has to be at least as wide as it is high, or
// the straight edges run backwards.
QPainterPath ZelvoStyle::pillPath(const QRectF& rect)
{
    const qreal h = rect.height();
    QPainterPath path;
    path.moveTo(rect.left() + h / 2, rect.top());
    path.lineTo(rect.right() - h / 2, rect.top());
    path.arcTo(QRectF(rect.right() - h, rect.top(), h, h), 90, -180);
    path.lineTo(rect.left() + h / 2, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.top(), h, h), 270, -180);
    path.closeSubpath();
    return path;
}

QPalette ZelvoStyle::negativeButtonPalette(const ZelvoStyle* style)
{
    return zelvo_style_detail::buttonPaletteWith(style, Negative, NegativeText);
}

QPalette ZelvoStyle::positiveButtonPalette(const ZelvoStyle* style)
{
    return zelvo_style_detail::buttonPaletteWith(style, Positive, PositiveText);
}

QColor ZelvoStyle::colour(ColourRole role)
{
    const ZelvoStyle* style = current();
    if (!style)
        return {};
    return style->m_palette.roleColour(style->m_palette.currentColorGroup(), role);
}

QColor ZelvoStyle::colour(QPalette::ColorGroup group, ColourRole role)
{
    const ZelvoStyle* style = current();
    return style ? style->m_palette.roleColour(group, role) : QColor();
}

QFont ZelvoStyle::smallFont()
{
    QFont font;
    font.setPointSizeF(9);
    return font;
}

QFont ZelvoStyle::subtitleFont()
{
    QFont font;
    font.setPointSizeF(11.25);
    return font;
}

QFont ZelvoStyle::titleFont()
{
    QFont font;
    font.setPointSizeF(18);
    font.setWeight(QFont::Light);
    return font;
}

QPixmap ZelvoStyle::recoloured(const QPixmap& pixmap, const QColor& colour)
{
    // Format_ARGB32 is not premultiplied, so a pixel's alpha can be kept while its colour is
    // replaced: an edge pixel at alpha 128 becomes the new colour at alpha 128. The alpha of the
    // colour passed in is dropped.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = colour;
            pixel.setAlpha(qAlpha(image.pixel(x, y)));
            image.setPixelColor(x, y, pixel);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

QIcon ZelvoStyle::iconFromFile(const QString& path, const QPalette& palette, const QSize& size)
{
    const QSize pixels(styleScaledInt(size.width()), styleScaledInt(size.height()));
    const QPixmap drawing = QIcon(path).pixmap(pixels, QIcon::Normal, QIcon::Off);
    QIcon icon;
    icon.addPixmap(recoloured(drawing, palette.color(QPalette::Button)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(recoloured(drawing, palette.color(QPalette::ButtonText)), QIcon::Normal, QIcon::On);
    return icon;
}

// --- Arrow icons ------------------------------------------------------------------------

QIcon ZelvoStyle::cachedArrowIcon(int kind, qreal devicePixelRatio) const
{
    // The ratio is part of the key, since windows on screens of different density ask for the same
    // arrow at different pixel sizes.
    const auto key = std::make_pair(kind, devicePixelRatio);
    auto found = m_arrowIcons.find(key);
    if (found == m_arrowIcons.end())
        found = m_arrowIcons.emplace(key, makeArrowIcon(kind, devicePixelRatio)).first;
    return found->second;
}

// A disabled arrow looks like an enabled one: both modes get the Active drawing.
QIcon ZelvoStyle::makeArrowIcon(int kind, qreal devicePixelRatio) const
{
    const QPalette palette = standardPalette();
    QIcon icon;
    // The icon gets one pixmap for each of these sizes, so that QIcon can pick one near the size
    // asked for. The metrics are read through proxy(), so a style wrapped around this one can
    // change them.
    for (const PixelMetric metric : {PM_LargeIconSize, PM_SmallIconSize, PM_ToolBarIconSize, PM_IconViewIconSize}) {
        const QPixmap pixmap =
            tintedPixmap(kind, QPalette::Active, proxy()->pixelMetric(metric), devicePixelRatio, palette);
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
        icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    }
    return icon;
}

QIcon ZelvoStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // The widget's own ratio is preferred, because its screen may differ from the one whose ratio
    // the application reports.
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    switch (standardIcon) {
    case SP_DirIcon:
        return ZelvoAppTheme::icon(QStringLiteral("folder"), {{QIcon::Normal, QIcon::Off}});
    case SP_LineEditClearButton:
        return ZelvoAppTheme::icon(QStringLiteral("clear_edit"), {{QIcon::Normal, QIcon::Off}});
    case SP_ArrowUp:
        return cachedArrowIcon(ArrowUp, ratio);
    case SP_ArrowDown:
        return cachedArrowIcon(ArrowDown, ratio);
    case SP_ArrowLeft:
        return cachedArrowIcon(ArrowLeft, ratio);
    case SP_ArrowRight:
        return cachedArrowIcon(ArrowRight, ratio);
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

QPixmap ZelvoStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    // QIcon comes here for a mode it has no pixmap for, and only Disabled is treated specially.
    // The null check keeps QPainter from starting on an empty image, which it cannot do.
    if (mode != QIcon::Disabled || pixmap.isNull())
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    QImage faded(pixmap.size(), QImage::Format_ARGB32_Premultiplied);
    // The ratio is set before painting, so that the source is copied pixel for pixel. Left at 1, a
    // drawing of 32 pixels at ratio 2 would cover 16 x 16 of them, a quarter of the image.
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(zelvo_style_detail::DISABLED_ICON_OPACITY);
    painter.drawPixmap(QPointF(0, 0), pixmap);
    painter.end();
    return QPixmap::fromImage(std::move(faded));
}

// --- Metrics and hints ------------------------------------------------------------------

int ZelvoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Lengths are given for scale 1 and scaled on each request. Metrics not listed come from
    // Fusion, among them PM_TextCursorWidth and PM_ScrollBarSliderMin, which the geometry code
    // below reads through proxy().
    switch (metric) {
    case PM_DefaultFrameWidth:
        return styleScaledInt(2);
    case PM_ScrollBarExtent:
        return styleScaledInt(16);
    case PM_TabBarTabHSpace:
        return styleScaledInt(20);
    case PM_TabBarTabVSpace:
        return styleScaledInt(16);
    case PM_TabBarBaseOverlap:
        return 0;
    case PM_SplitterWidth:
        return styleScaledInt(6);
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return styleScaledInt(8);
    // The side of 20 is repeated in subElementRect and is part of the 28 that focus rects and
    // check box sizes use, so these have to change together.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return styleScaledInt(20);
    case PM_ToolBarFrameWidth:
        return 0;
    case PM_ToolBarItemSpacing:
        return styleScaledInt(2);
    case PM_ToolBarItemMargin:
        return styleScaledInt(4);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ZelvoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    // With SH_ComboBox_Popup at 0 the list opens as a drop-down under the box rather than as a
    // menu over it; the offset of SC_ComboBoxListBoxPopup is then the gap between the two.
    case SH_EtchDisabledText:
    case SH_ComboBox_Popup:
    case SH_ItemView_ShowDecorationSelected:
        return 0;
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;
    case SH_ComboBox_AllowWheelScrolling:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// --- Geometry ---------------------------------------------------------------------------

QRect ZelvoStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_PushButtonContents: {
        if (!qstyleoption_cast<const QStyleOptionButton*>(option))
            return {};
        // The two insets of 12 take less than the 28 that CT_PushButton adds, which leaves the
        // label some slack: at scale 1, contents of 60 x 16 make a button of 88 x 44 with a
        // contents rect of 64 x 20.
        const int m = styleScaledInt(12);
        return visualRect(option->direction, option->rect, option->rect.adjusted(m, m, -m, -m));
    }
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator: {
        // The indicator lies inside the focus rect with four pixels around it: in a box 28 high it
        // covers 4 to 24 both ways, the focus rect 0 to 28.
        const int side = styleScaledInt(20);
        return QRect(styleScaledInt(4), (option->rect.height() - side) / 2, side, side);
    }
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
        // The label starts at 32 at scale 1: 20 for the indicator, 4 on either side of it up to
        // the focus rect's edge, and 4 more as a gap. CT_CheckBox reserves the same 32 as 28 + 4.
        return option->rect.adjusted(int(styleScaled(20) + 2 * styleScaled(4) + styleScaled(4)), 0, 0, 0);
    case SE_CheckBoxFocusRect:
    case SE_RadioButtonFocusRect: {
        const int side = styleScaledInt(28);
        return QRect(0, (option->rect.height() - side) / 2, side, side);
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        return option->rect;
    case SE_TabWidgetTabContents:
        // The extra two at the top are the width of the line that PE_FrameTabWidget draws there,
        // so the page keeps four pixels from the line as well as from the other edges.
        return QProxyStyle::subElementRect(SE_TabWidgetTabPane, option, widget)
            .adjusted(styleScaledInt(4), styleScaledInt(4) + styleScaledInt(2), -styleScaledInt(4), -styleScaledInt(4));
    case SE_LineEditContents: {
        if (!qstyleoption_cast<const QStyleOptionFrame*>(option))
            return {};
        const int m = styleScaledInt(10);
        return visualRect(option->direction, option->rect, option->rect.adjusted(m, m, -m, -m));
    }
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QSize ZelvoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                   const QWidget* widget) const
{
    const int w = contentsSize.width();
    const int h = contentsSize.height();
    switch (type) {
    case CT_PushButton:
        return QSize(w + styleScaledInt(28), h + styleScaledInt(28));
    case CT_CheckBox:
        return QSize(styleScaledInt(28) + w + styleScaledInt(4), std::max(h, styleScaledInt(28)));
    case CT_RadioButton:
        return contentsSize.expandedTo(QSize(styleScaledInt(28), styleScaledInt(28)));
    case CT_ToolButton:
        return QSize(w + styleScaledInt(8), h + styleScaledInt(8));
    // The 21 stands for the arrow and the margin to its right, 11 + 10, which subControlRect takes
    // off the edit field again. At scale 1, contents of 80 x 16 with a text cursor 1 wide give 21
    // + 1 + 100 + 4 = 126 by 36.
    case CT_ComboBox:
        // The edit field's 10-pixel insets and the 4 are unscaled.
        return QSize(styleScaledInt(21) + proxy()->pixelMetric(PM_TextCursorWidth, option, widget) + (w + 20) + 4, h + 20);
    case CT_ProgressBar:
        return QSize(w, styleScaledInt(18));
    case CT_LineEdit:
        return QSize(w + 20, h + 20);
    case CT_SpinBox:
        if (!qstyleoption_cast<const QStyleOptionSpinBox*>(option))
            return contentsSize;
        // Beside the text there is room for two insets of 10, the text cursor, the arrow of 11 and
        // the margin of 10: 50 becomes 92 with a cursor 1 wide. The height is taken as passed in.
        return QSize(w + 2 * styleScaledInt(10) + proxy()->pixelMetric(PM_TextCursorWidth, option, widget) +
                         styleScaledInt(11) + styleScaledInt(10),
                     h);
    default:
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
}

// Divides the bar along its length into the page before the slider, the slider and the page after
// it. There are no arrow buttons, so the groove is the whole rect and the line sub-controls come
// back empty. The parts are worked out from left to right and mirrored by visualRect at the end.
QRect ZelvoStyle::scrollBarRect(const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider)
        return {};
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRect& whole = slider->rect;
    const int len = horizontal ? whole.width() : whole.height();
    const int thickness = horizontal ? whole.height() : whole.width();

    int sl = len;
    // Widened before the subtraction, because the difference of two ints can exceed an int.
    const qint64 range = qint64(slider->maximum) - slider->minimum;
    if (slider->maximum != slider->minimum && range <= 0x3FFFFFFF) {
        const qint64 divisor = range + slider->pageStep;
        // The slider takes the same share of the bar as one page takes of the whole: with len 200,
        // a range of 900 and a page step of 100 that is 200 * 100 / 1000 = 20. A short result is
        // raised to PM_ScrollBarSliderMin, so the slider can still be grabbed. With minimum equal
        // to maximum it keeps the full length.
        qint64 length = divisor > 0 ? qint64(len) * slider->pageStep / divisor : len;
        length = std::min<qint64>(length, len);
        sl = int(std::max<qint64>(length, proxy()->pixelMetric(PM_ScrollBarSliderMin, slider, widget)));
    }
    // The slider travels over the length it leaves free, so that it touches the far end at the
    // maximum: with len 200 and sl 20, position 450 in a range of 0 to 900 gives p = 90.
    const int p = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition, len - sl,
                                          slider->upsideDown);
    const int m = styleScaledInt(2);

    // Along the bar (start, length) and across it (start, length).
    auto oriented = [horizontal](int along, int alongLength, int across, int acrossLength) {
        return horizontal ? QRect(along, across, alongLength, acrossLength)
                          : QRect(across, along, acrossLength, alongLength);
    };
    QRect rect;
    switch (subControl) {
    case SC_ScrollBarAddPage:
        rect = oriented(p + sl, len - sl - p, 0, thickness);
        break;
    case SC_ScrollBarSubPage:
        rect = oriented(0, p, 0, thickness);
        break;
    case SC_ScrollBarSlider:
        rect = oriented(p, sl, m, thickness - 2 * m);
        break;
    case SC_ScrollBarGroove:
        rect = whole;
        break;
    default:
        return {};
    }
    return visualRect(slider->direction, whole, rect);
}

QRect ZelvoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    const int W = option->rect.width();
    const int H = option->rect.height();
    switch (control) {
    case CC_SpinBox: {
        const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spinBox)
            break;
        // The right end holds the margin fw and the arrow aw. A button is wider than its arrow by
        // the pen's width pw, half on each side: at scale 1 with W = 100 it starts at 100 - 1 - 11
        // - 10 = 78 and is 13 wide, while the edit field is 79 wide.
        const int pw = styleScaledInt(2);
        const int aw = styleScaledInt(11);
        const int fw = styleScaledInt(10);
        const bool noButtons = spinBox->buttonSymbols == QAbstractSpinBox::NoButtons;
        QRect rect;
        switch (subControl) {
        case SC_SpinBoxUp:
            if (!noButtons)
                rect = QRect(W - pw / 2 - aw - fw, 0, pw + aw, H / 2);
            break;
        // The lower button takes the odd pixel: with H = 37 the upper one is 18 high and the lower
        // one 19.
        case SC_SpinBoxDown:
            if (!noButtons)
                rect = QRect(W - pw / 2 - aw - fw, H / 2, pw + aw, H - H / 2);
            break;
        case SC_SpinBoxEditField:
            rect = noButtons ? option->rect : QRect(0, 0, W - aw - fw, H);
            break;
        case SC_SpinBoxFrame:
            rect = option->rect;
            break;
        default:
            break;
        }
        return visualRect(option->direction, option->rect, rect);
    }
    case CC_ComboBox: {
        // These lengths equal the spin box's, so the arrows of both controls line up in boxes of
        // the same width.
        const int pw = styleScaledInt(2);
        const int aw = styleScaledInt(11);
        const int fw = styleScaledInt(10);
        QRect rect;
        switch (subControl) {
        case SC_ComboBoxFrame:
            rect = option->rect;
            break;
        case SC_ComboBoxEditField:
            rect = QRect(0, 0, W - aw - fw, H);
            break;
        case SC_ComboBoxArrow:
            rect = QRect(W - pw / 2 - aw - fw, 0, pw + aw, H);
            break;
        case SC_ComboBoxListBoxPopup:
            rect = option->rect.translated(0, styleScaledInt(6));
            break;
        default:
            break;
        }
        return visualRect(option->direction, option->rect, rect);
    }
    case CC_ScrollBar:
        return scrollBarRect(option, subControl, widget);
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

// --- Primitives -------------------------------------------------------------------------

void ZelvoStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter) const
{
    // A disabled button has one flat colour for border and fill. On an enabled one the border is
    // the 114 step, and the fill goes from the base colour to 114 when hovered and 133 when
    // pressed or checked. Pressed is tested first and so wins over hover.
    const QColor base = styleColourByState(option, QPalette::Button);
    QColor fill = base;
    QColor border = base;
    if (styleEnabled(option)) {
        if (option->state & (State_Sunken | State_On))
            fill = styleDarker(base, 133);
        else if (option->state & State_MouseOver)
            fill = styleDarker(base, 114);
        border = styleDarker(base, 114);
    }
    drawFrame(painter, option->rect, stylePen(border, styleScaled(1)), QBrush(fill), 6);
    // The focus ring's radius of 2 is the outer 6 less the inset of 4, so both outlines run
    // parallel round the corners.
    if (option->state & State_HasFocus) {
        const int inset = styleScaledInt(4);
        drawFrame(painter, option->rect.adjusted(inset, inset, -inset, -inset), stylePen(styleDarker(base, 133), styleScaled(1)),
                  Qt::NoBrush, 2);
    }
}

void ZelvoStyle::drawLineEditPanel(const QStyleOption* option, QPainter* painter) const
{
    // Line edits, spin boxes and combo boxes share this panel, so the focus shows on each as the
    // same change of the border to the Button colour.
    const QColor border = styleColourByState(option, option->state & State_HasFocus ? QPalette::Button
                                                                                  : QPalette::AlternateBase);
    drawColouredFrame(painter, option->rect, border, styleColourByState(option, QPalette::Base), 6);
}

void ZelvoStyle::drawArrowIndicator(int kind, const QStyleOption* option, QPainter* painter) const
{
    const bool vertical = kind == ArrowUp || kind == ArrowDown;
    const QSizeF box = vertical ? QSizeF(styleScaled(11), styleScaled(6)) : QSizeF(styleScaled(6), styleScaled(11));
    QRectF rect(QPointF(), box);
    rect.moveCenter(QRectF(option->rect).center());
    const bool hot = styleEnabled(option) && (option->state & State_MouseOver);
    // The colour is the style's own and not the option's, so a palette set on the widget does not
    // reach these arrows.
    const QColor colour = m_palette.color(styleGroup(option), hot ? QPalette::Button : QPalette::WindowText);
    drawChevron(painter, kind, rect, stylePen(colour, styleScaled(2)));
}

void ZelvoStyle::drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const QPalette& palette = option->palette;
    const bool enabled = styleEnabled(option);
    // A partly checked box counts as not off: it is filled like a checked one and gets a smaller
    // square on top in place of the tick.
    const bool off = !(option->state & (State_On | State_NoChange));
    const QColor fill = off ? palette.color(QPalette::Window)
                            : palette.color(enabled ? QPalette::Button : QPalette::AlternateBase);
    QColor border = palette.color(QPalette::AlternateBase);
    if (enabled)
        border = palette.color(off ? QPalette::WindowText : QPalette::Button);
    const bool inMenu = widget && widget->inherits("QMenu");
    drawColouredFrame(painter, option->rect, border, fill, inMenu ? 2 : 6);

    if (option->state & State_NoChange) {
        // The inset is unscaled.
        const QColor window = palette.color(QPalette::Window);
        drawColouredFrame(painter, option->rect.adjusted(4, 4, -4, -4), window, window, 2);
    } else if (option->state & State_On) {
        // An 8 x 6 tick, unscaled, centred in the indicator.
        const QRect& r = option->rect;
        // For an indicator of 20 x 20 at the origin c is 6 and d is 7, which takes the tick
        // through (6, 11), (8, 13) and (14, 7). Dividing by 2.0 keeps the half pixel of an odd
        // size.
        const qreal c = r.x() + (r.width() - 8) / 2.0;
        const qreal d = r.y() + (r.height() - 6) / 2.0;
        const QPointF tick[] = {{c, d + 4}, {c + 2, d + 6}, {c + 8, d}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(stylePen(styleColourByState(option, QPalette::ButtonText), styleScaled(2)));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(tick, 3);
        painter->restore();
    }
}

void ZelvoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const QPalette& palette = option->palette;
    switch (element) {
    case PE_FrameFocusRect:
        drawFrame(painter, option->rect, stylePen(palette.color(QPalette::Button), styleScaled(1)), Qt::NoBrush, 10);
        return;
    case PE_FrameTabWidget: {
        // Only the top edge of the pane is drawn, moved down by half the pen so that the stroke
        // stays inside the rect.
        const qreal w = styleScaled(2);
        const QRectF rect(option->rect);
        painter->setPen(stylePen(palette.color(QPalette::AlternateBase), w));
        painter->drawLine(QPointF(rect.left(), rect.top() + w / 2), QPointF(rect.right(), rect.top() + w / 2));
        return;
    }
    case PE_PanelButtonCommand:
        if (!(widget && widget->inherits("QMenu")))
            drawButtonPanel(option, painter);
        return;
    case PE_PanelButtonTool:
        // Hovering alone paints a panel. A checked tool button is told by its label, whose text
        // CE_ToolButtonLabel draws in the Link colour.
        if (styleEnabled(option) && (option->state & State_MouseOver)) {
            const QColor hover = palette.color(QPalette::AlternateBase);
            drawColouredFrame(painter, option->rect, hover, hover, 2);
        }
        return;
    case PE_PanelScrollAreaCorner:
        return;
    case PE_PanelLineEdit:
        // A line width of 0 means a line edit without a frame, such as the one inside a spin box
        // or combo box, where the surrounding control draws the panel.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0)
            drawLineEditPanel(option, painter);
        return;
    case PE_IndicatorArrowUp:
        drawArrowIndicator(ArrowUp, option, painter);
        return;
    case PE_IndicatorArrowDown:
        drawArrowIndicator(ArrowDown, option, painter);
        return;
    case PE_IndicatorArrowLeft:
        drawArrowIndicator(ArrowLeft, option, painter);
        return;
    case PE_IndicatorArrowRight:
        drawArrowIndicator(ArrowRight, option, painter);
        return;
    case PE_IndicatorBranch:
        if (option->state & State_Children)
            drawArrowIndicator(option->state & State_Open ? ArrowDown : ArrowRight, option, painter);
        return;
    case PE_IndicatorCheckBox:
        drawCheckBoxIndicator(option, painter, widget);
        return;
    case PE_IndicatorRadioButton: {
        const bool checked = option->state & State_On;
        QColor ring = palette.color(checked ? QPalette::Button : QPalette::WindowText);
        if (!styleEnabled(option))
            ring = palette.color(QPalette::AlternateBase);
        // There is no separate dot: a checked button is told by its thicker ring, 5 against 2, and
        // by the Button colour.
        drawFrame(painter, option->rect, stylePen(ring, styleScaledInt(checked ? 5 : 2)), Qt::NoBrush,
                  option->rect.width() / 2);
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        const int t = styleScaledInt(2);
        const QRect& r = option->rect;
        // State_Horizontal gives the direction of the tool bar, not of the line, so a horizontal
        // bar gets an upright separator.
        const QRect bar = (option->state & State_Horizontal) ? QRect((r.width() - t) / 2, r.y(), t, r.height())
                                                             : QRect(r.x(), (r.height() - t) / 2, r.width(), t);
        painter->fillRect(bar, palette.brush(QPalette::AlternateBase));
        return;
    }
    case PE_PanelTipLabel:
        drawFrame(painter, option->rect, stylePen(palette.color(QPalette::Button), styleScaled(2)),
                  palette.brush(QPalette::ToolTipBase), 6);
        return;
    case PE_IndicatorItemViewItemDrop:
        drawFrame(painter, option->rect, stylePen(palette.color(QPalette::Button), styleScaled(1)), Qt::NoBrush, 10);
        return;
    case PE_PanelMenu: {
        // The colours are the application's, so a palette set on a single menu does not recolour
        // its panel. The corners outside the rounding stay clear because polish made the menu
        // translucent.
        const QPalette application;
        drawColouredFrame(painter, option->rect, application.color(QPalette::Highlight),
                          application.color(QPalette::Window), 6);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

// --- Controls --------------------------------------------------------------------------

void ZelvoStyle::drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button)
        return;
    QRect textRect = button->rect;
    int alignment = Qt::AlignCenter | Qt::TextShowMnemonic;
    // TextHideMnemonic leaves out the underline but still removes the ampersand, so the text reads
    // the same either way.
    if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
        alignment |= Qt::TextHideMnemonic;

    if (!button->icon.isNull()) {
        QIcon::Mode mode = QIcon::Normal;
        if (!styleEnabled(button))
            mode = QIcon::Disabled;
        else if (button->state & State_HasFocus)
            mode = QIcon::Active;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap =
            button->icon.pixmap(button->iconSize, zelvo_style_detail::windowPixelRatio(widget), mode, state);
        // A pixmap is measured in device pixels, and the layout needs logical ones: 32 pixels at
        // ratio 2 take up 16.
        const int iconWidth = int(pixmap.width() / pixmap.devicePixelRatio());
        const int iconHeight = int(pixmap.height() / pixmap.devicePixelRatio());
        const int textWidth =
            button->fontMetrics.boundingRect(option->rect, Qt::AlignVCenter | Qt::TextShowMnemonic, button->text)
                .width();
        // The 4-pixel gap between icon and text is unscaled.
        const int labelWidth = iconWidth + (button->text.isEmpty() ? 0 : textWidth + 4);
        // Icon and text are centred as one block: in a rect 100 wide, an icon of 16 and a text of
        // 40 make 16 + 40 + 4 = 60, so the icon starts at 20 and the text at 40. Without a text
        // the gap is dropped and the icon is centred alone.
        const QRect& r = button->rect;
        QRect iconRect(r.x() + (r.width() - labelWidth) / 2, r.y() + (r.height() - iconHeight) / 2, iconWidth,
                       iconHeight);
        iconRect = visualRect(button->direction, r, iconRect);
        if (button->direction == Qt::RightToLeft)
            textRect.setRight(iconRect.left() - 4);
        else
            textRect.setLeft(iconRect.left() + iconWidth + 4);
        painter->drawPixmap(iconRect, pixmap);
        // The block is centred already, so the text has to begin right beside the icon. The
        // centring bits are cleared first, as they would contradict the left alignment.
        alignment = (alignment & ~Qt::AlignHorizontal_Mask & ~Qt::AlignVertical_Mask) | Qt::AlignLeft |
                    Qt::AlignVCenter;
    }
    proxy()->drawItemText(painter, textRect, alignment, button->palette, styleEnabled(button), button->text,
                          QPalette::ButtonText);
}

void ZelvoStyle::drawProgressFill(const QStyleOption* option, QPainter* painter) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar)
        return;
    const QRect& r = bar->rect;
    const int W = r.width();
    const int H = r.height();
    QRect fill;
    // Equal limits are QProgressBar's busy state; the other branch would divide by zero for them.
    if (bar->maximum == bar->minimum) {
        // Busy: a quarter-width block that bounces between the ends as the value grows.
        const int block = W / 4;
        // The position follows a zigzag with a period of 2 * travel. With W = 200 the block is 50
        // and travel 150: progress 75 gives phase 0.5 and left 75, 150 gives the far end at 150,
        // and 225 gives phase 1.5 and left 75 again on the way back.
        const int travel = W - block;
        int left = 0;
        if (travel > 0) {
            const double phase = std::fmod(double(bar->progress) / travel, 2.0);
            left = int((1.0 - std::abs(1.0 - phase)) * travel);
        }
        fill = QRect(r.x() + left, r.y(), block, H);
    } else {
        // A reset bar holds minimum - 1; it shows like one at its minimum.
        const qint64 progress = std::clamp<qint64>(bar->progress, bar->minimum, bar->maximum);
        // At the minimum the fill is as wide as it is high, which leaves room for its rounded
        // ends, and only W - H grows with the value. W = 200 and H = 18 give 182 * 50 / 100 + 18 =
        // 109 at half way. The 64-bit operands keep product and span from overflowing.
        const qint64 width =
            qint64(W - H) * (progress - bar->minimum) / (qint64(bar->maximum) - bar->minimum) + H;
        fill = QRect(r.x(), r.y(), int(width), H);
    }
    drawFrame(painter, fill, Qt::NoPen, bar->palette.brush(QPalette::Button), H / 2);
}

void ZelvoStyle::drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo)
        return;
    const int inset = styleScaledInt(10);
    const QRect r = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget)
                        .adjusted(inset, inset, -inset, -inset);
    const int s = styleScaledInt(4);
    int iconSpace = 0;
    if (!combo->currentIcon.isNull()) {
        const QIcon::Mode mode = styleEnabled(combo) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = combo->currentIcon.pixmap(combo->iconSize, zelvo_style_detail::windowPixelRatio(widget),
                                                         mode, QIcon::Off);
        // The slot is four wider than the icon centred in it, so an icon of 16 has 2 free on each
        // side and the text starts 20 in.
        iconSpace = combo->iconSize.width() + s;
        const QRect iconRect =
            alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter, QSize(iconSpace, r.height()), r);
        proxy()->drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
    }
    // An editable box shows its text in its own line edit, so drawing it here as well would double
    // it. The icon is drawn in both cases.
    if (!combo->currentText.isEmpty() && !combo->editable) {
        // In the text colour as it stands now: a box polished before its window took the
        // theme's palette keeps an explicit button text colour of the palette it had then.
        QRect textRect = r;
        textRect.setLeft(r.left() + iconSpace);
        proxy()->drawItemText(painter, textRect, visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter),
                              combo->palette, styleEnabled(combo), combo->currentText, QPalette::Text);
    }
}

void ZelvoStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const QPalette& palette = option->palette;
    switch (element) {
    case CE_PushButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            proxy()->drawPrimitive(PE_PanelButtonCommand, button, painter, widget);
            QStyleOptionButton label = *button;
            label.rect = proxy()->subElementRect(SE_PushButtonContents, button, widget);
            proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
        }
        return;
    case CE_PushButtonLabel:
        drawPushButtonLabel(option, painter, widget);
        return;
    case CE_CheckBox:
    case CE_RadioButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const bool check = element == CE_CheckBox;
            // One copy serves both parts in turn. Its rect is replaced for each, while the rects
            // are computed from the untouched button, so the contents are not measured within the
            // indicator.
            QStyleOptionButton copy = *button;
            copy.rect = proxy()->subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, button, widget);
            proxy()->drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &copy, painter, widget);
            copy.rect = proxy()->subElementRect(check ? SE_CheckBoxContents : SE_RadioButtonContents, button, widget);
            proxy()->drawControl(check ? CE_CheckBoxLabel : CE_RadioButtonLabel, &copy, painter, widget);
            // The ring shows only while the focus is being moved by keyboard, not after a mouse
            // click.
            if ((button->state & State_HasFocus) && (button->state & State_KeyboardFocusChange)) {
                if (check) {
                    QStyleOptionFocusRect focus;
                    focus.QStyleOption::operator=(*button);
                    focus.rect = proxy()->subElementRect(SE_CheckBoxFocusRect, button, widget);
                    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
                } else {
                    drawFrame(painter, proxy()->subElementRect(SE_RadioButtonFocusRect, button, widget),
                              stylePen(palette.color(QPalette::Button), styleScaled(1)), Qt::NoBrush,
                              button->rect.width() / 2);
                }
            }
        }
        return;
    case CE_TabBarTabShape:
        if (option->state & State_MouseOver)
            painter->fillRect(option->rect, palette.color(QPalette::AlternateBase));
        return;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            const QRect textRect = tab->rect.adjusted(styleScaledInt(10), styleScaledInt(8), -styleScaledInt(10), -styleScaledInt(8));
            const bool selected = tab->state & State_Selected;
            const QPalette::ColorGroup group = styleGroup(tab);
            const QColor text =
                palette.color(group, selected && styleEnabled(tab) ? QPalette::Button : QPalette::WindowText);
            painter->save();
            painter->setPen(text);
            painter->drawText(textRect, Qt::AlignCenter, tab->text);
            if (selected) {
                const qreal w = styleScaled(2);
                // The bottom of a QRectF is the true lower edge, where that of a QRect is one
                // less. A tab 36 high at the origin with a line of 2 gets y = 35, and the stroke
                // covers 34 to 36.
                const qreal y = QRectF(tab->rect).bottom() - w / 2;
                painter->setPen(stylePen(palette.color(group, QPalette::Button), w));
                painter->drawLine(QPointF(textRect.left(), y), QPointF(QRectF(textRect).right(), y));
            }
            painter->restore();
        }
        return;
    case CE_ProgressBarGroove:
        // The groove takes the Disabled colour on enabled bars too, so it looks the same in both
        // states.
        drawFrame(painter, option->rect, Qt::NoPen, palette.brush(QPalette::Disabled, QPalette::AlternateBase),
                  option->rect.height() / 2);
        return;
    case CE_ProgressBarContents:
        drawProgressFill(option, painter);
        return;
    case CE_ProgressBarLabel:
        return;
    case CE_ToolButtonLabel:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton copy = *tool;
            if (copy.state & State_On)
                copy.palette.setColor(QPalette::All, QPalette::ButtonText, copy.palette.color(QPalette::Link));
            // The base class is called directly, since proxy() would lead back to this case and
            // recurse without end. The Link colour goes into a copy, so the widget's own palette
            // is not changed.
            QProxyStyle::drawControl(CE_ToolButtonLabel, &copy, painter, widget);
        }
        return;
    case CE_Splitter:
        if (option->state & State_MouseOver)
            painter->fillRect(option->rect, styleColourByState(option, styleEnabled(option) ? QPalette::Button
                                                                                     : QPalette::AlternateBase));
        return;
    case CE_ComboBoxLabel:
        drawComboBoxLabel(option, painter, widget);
        return;
    case CE_ShapedFrame:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // Boxes and panels are filled with Window and outlined in AlternateBase, two roles
            // that polishComboBox remaps for its popup. Lines fill their whole rect, so the rect
            // sets their thickness. Other shapes draw nothing and do not reach the base style.
            switch (frame->frameShape) {
            case QFrame::Box:
            case QFrame::Panel:
            case QFrame::StyledPanel:
                drawColouredFrame(painter, frame->rect, styleColourByState(frame, QPalette::AlternateBase),
                                  styleColourByState(frame, QPalette::Window), 6);
                break;
            case QFrame::HLine:
            case QFrame::VLine:
                painter->fillRect(frame->rect, palette.color(QPalette::Active, QPalette::AlternateBase));
                break;
            default:
                break;
            }
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// --- Complex controls ----------------------------------------------------------------------

void ZelvoStyle::drawSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (!spinBox)
        return;
    if (spinBox->frame)
        drawLineEditPanel(spinBox, painter);
    if (spinBox->buttonSymbols == QAbstractSpinBox::NoButtons)
        return;
    const int pw = styleScaledInt(2);
    const int a = styleScaledInt(6);
    const int b = styleScaledInt(6);
    const int H = spinBox->rect.height();
    const QRect up = proxy()->subControlRect(CC_SpinBox, spinBox, SC_SpinBoxUp, widget);
    const QRect down = proxy()->subControlRect(CC_SpinBox, spinBox, SC_SpinBoxDown, widget);

    // A step that is not possible, such as up at the maximum, shows the Disabled text colour even
    // on an enabled box, and pointing at it changes nothing. Only an available button that is
    // active takes the style's Button colour.
    auto arrowColour = [&](SubControl button, QAbstractSpinBox::StepEnabledFlag step) {
        const bool available = styleEnabled(spinBox) && (spinBox->stepEnabled & step);
        if (available && spinBox->activeSubControls == button)
            return m_palette.color(QPalette::Active, QPalette::Button);
        return spinBox->palette.color(available ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    };
    // Both arrows are placed from the middle of the box: at scale 1 with H = 36 the upper one
    // covers 6 to 12 and the lower one 24 to 30. Taking pw off the width leaves half a pen free on
    // each side.
    drawChevron(painter, ArrowUp, QRectF(up.x() + pw / 2, H / 2 - a - b, up.width() - pw, a),
                stylePen(arrowColour(SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled), pw));
    drawChevron(painter, ArrowDown, QRectF(down.x() + pw / 2, H / 2 + b, down.width() - pw, a),
                stylePen(arrowColour(SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled), pw));
}

void ZelvoStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    drawLineEditPanel(option, painter);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo)
        return;
    const int pw = styleScaledInt(2);
    const int h = styleScaledInt(6);
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    const QColor colour = (combo->activeSubControls == SC_ComboBoxArrow && styleEnabled(combo))
                              ? m_palette.color(QPalette::Active, QPalette::Button)
                              : styleColourByState(combo, QPalette::Text);
    // In an arrow rect of 13 x 36 at scale 1 the chevron is 11 wide and 6 high and starts 15 down.
    drawChevron(painter, ArrowDown,
                QRectF(arrow.x() + pw / 2, arrow.y() + (arrow.height() - h) / 2, arrow.width() - pw, h),
                stylePen(colour, pw));
}

void ZelvoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox:
        drawSpinBox(option, painter, widget);
        return;
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        return;
    case CC_ScrollBar:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Only the handle is painted, so groove and pages show the background. scrollBarRect
            // has already made the handle narrower than the bar.
            const QRect handle = proxy()->subControlRect(CC_ScrollBar, slider, SC_ScrollBarSlider, widget);
            const int thickness = slider->orientation == Qt::Horizontal ? handle.height() : handle.width();
            drawFrame(painter, handle, Qt::NoPen, slider->palette.brush(QPalette::AlternateBase), thickness / 2);
        }
        return;
    case CC_ToolButton:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            const QRect r = proxy()->subControlRect(CC_ToolButton, tool, SC_ToolButton, widget);
            if (tool->subControls & SC_ToolButton) {
                // The tool button option is cut down to a plain QStyleOption, and its type is
                // reset to match. A cast back to a tool button option then fails instead of
                // reading members the copy does not have.
                QStyleOption panel = *tool;
                panel.type = QStyleOption::SO_Default;
                panel.rect = r;
                proxy()->drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
            }
            QStyleOptionToolButton label = *tool;
            label.rect = r;
            proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
        }
        return;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
}

// --- Polish -----------------------------------------------------------------------------

void ZelvoStyle::polishComboBox(QWidget* widget) const
{
    // The cast checks nothing; polish has made sure by class name that this is a QComboBox.
    auto* combo = static_cast<QComboBox*>(widget);
    QPalette palette = combo->palette();
    // Group by group: a box polished while disabled must not keep the disabled text colour
    // once it is enabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::Text));
    QColor placeholder = palette.color(QPalette::Active, QPalette::Text);
    placeholder.setAlpha(128);
    palette.setColor(QPalette::All, QPalette::PlaceholderText, placeholder);
    combo->setPalette(palette);

    // view() makes the combo box build its popup container if there is none yet, so the popup is
    // prepared before it first opens.
    QAbstractItemView* view = combo->view();
    if (!view)
        return;
    // The comparison keeps the flags off the box's own window, which a view embedded in it would
    // otherwise turn into a popup.
    if (QWidget* window = view->window(); window && window != combo->window()) {
        // Frameless and without the platform's drop shadow, so the rounded frame shows.
        window->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        window->setAttribute(Qt::WA_TranslucentBackground);
    }
    if (auto* frame = qobject_cast<QFrame*>(view->parentWidget())) {
        // CE_ShapedFrame fills with Window and outlines with AlternateBase, so putting Base and
        // Highlight into these roles gives the popup the field's background and a highlighted
        // border. The margin of 2 equals the border's width and keeps the list off it.
        QPalette framePalette = frame->palette();
        framePalette.setBrush(QPalette::All, QPalette::Window, framePalette.brush(QPalette::Base));
        framePalette.setBrush(QPalette::All, QPalette::AlternateBase, framePalette.brush(QPalette::Highlight));
        frame->setPalette(framePalette);
        const int margin = styleScaledInt(2);
        frame->setContentsMargins(margin, margin, margin, margin);
    }
    if (auto* list = qobject_cast<QListView*>(view)) {
        // The scroll bars get their own palette because their handle is drawn in AlternateBase, a
        // role that the popup's frame and list set to other colours. Inheriting from the list, the
        // handle would have the colour of its background.
        QPalette barPalette = combo->palette();
        barPalette.setBrush(QPalette::All, QPalette::AlternateBase, barPalette.brush(QPalette::AlternateBase));
        list->horizontalScrollBar()->setPalette(barPalette);
        list->verticalScrollBar()->setPalette(barPalette);
        list->setSpacing(styleScaledInt(2));
        // This frame is outlined in AlternateBase, which is set to Base just below, so it blends
        // in and acts as space around the items.
        list->setFrameShape(QFrame::Box);
        list->setLineWidth(styleScaledInt(4));
        QPalette listPalette = list->palette();
        listPalette.setBrush(QPalette::All, QPalette::AlternateBase, listPalette.brush(QPalette::Base));
        list->setPalette(listPalette);
    }
}

void ZelvoStyle::polish(QWidget* widget)
{
    // The base style goes first, so that the settings below win over what Fusion prepares.
    QProxyStyle::polish(widget);
    if (!widget)
        return;

    // QTipLabel is private to Qt, so tooltips can only be matched by class name.
    if (widget->inherits("QMenu") || widget->inherits("QTipLabel")) {
        // The rounded panel is drawn by the style; the corners outside it stay transparent.
        widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
        widget->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    if (widget->inherits("QToolButton") && !widget->inherits("CardButton")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::All, QPalette::ButtonText, m_palette.color(QPalette::WindowText));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                         m_palette.color(QPalette::Disabled, QPalette::WindowText));
        widget->setPalette(palette);
    }
    // Scroll areas return here, so none of the steps below apply to them. The background role is
    // set on the viewport, as that is the widget behind the contents; a QTextEdit keeps its own.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        if (!widget->inherits("QTextEdit"))
            area->viewport()->setBackgroundRole(QPalette::Window);
        return;
    }
    if (widget->inherits("QToolBar"))
        widget->setBackgroundRole(QPalette::Window);
    if (widget->inherits("QTabBar")) {
        // WA_Hover has the tab bar repainted as the mouse comes and goes, which the hover fill of
        // CE_TabBarTabShape needs.
        widget->setAttribute(Qt::WA_Hover);
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    if (widget->inherits("QComboBox"))
        polishComboBox(widget);
    if (auto* box = qobject_cast<QDialogButtonBox*>(widget)) {
        // Only the buttons present at this moment are coloured; one added after the polish keeps
        // its normal palette.
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            if (role == QDialogButtonBox::AcceptRole)
                button->setPalette(positiveButtonPalette(this));
            else if (role == QDialogButtonBox::DestructiveRole)
                button->setPalette(negativeButtonPalette(this));
        }
        box->setCenterButtons(true);
    }
    if (widget->inherits("ColourButton")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::All, QPalette::Button, m_palette.color(QPalette::AlternateBase));
        widget->setPalette(palette);
    }
    // A widget that shows one of the theme's drawings names it in its "themeIcon" property
    // and takes it through its "icon" property, so the style need not know its class.
    const QString themeIcon = widget->property("themeIcon").toString();
    // The icon keeps the drawing of the theme it was made under. A theme change installs a new
    // style, which polishes the widgets again and so fetches the new drawing here.
    if (!themeIcon.isEmpty())
        widget->setProperty("icon", ZelvoAppTheme::icon(themeIcon, {{QIcon::Normal, QIcon::Off}}));
}
