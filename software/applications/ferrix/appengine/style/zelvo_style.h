#pragma once

#include <map>
#include <optional>
#include <utility>

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtWidgets/QProxyStyle>

#include "appengine/style/pellix_palette.h"

class QPainter;
class QPainterPath;
struct CardStyle;

// The application's widget style: Fusion underneath, with flat, rounded controls drawn in
// the colours of the theme's palette file. The theme builds a new style for every change of
// theme, so one style object always carries one theme's palette. The static operations give
// delegates and custom widgets the same frames, chevrons, swatches, brushes and fonts.
//
// Every length is designed at 96 dpi and passed through Korvel::dpiScaled unless a comment
// says it is unscaled.
class ZelvoStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The application's own colour roles: what a fill means rather than where it sits.
    enum ColourRole
    {
        Positive = 0,
        PositiveText = 1,
        Negative = 2,
        NegativeText = 3,
        Back = 4,
        BackText = 5,
    };
    Q_ENUM(ColourRole)
    static constexpr int COLOUR_ROLE_COUNT = 6;

    // The chevron kinds of drawChevron and the arrow icons.
    enum ArrowKind
    {
        ArrowUp = 1,
        ArrowDown = 2,
        ArrowLeft = 3,
        ArrowRight = 4,
    };

    // The standard QPalette roles plus the six colour roles, read from the theme's palette
    // file (see load for its format).
    class Palette : public PellixPalette<ColourRole>, public QPalette
    {
    public:
        using NamedColours = std::map<QString, QColor>;

        // A copy of the application palette in force, with every colour role invalid.
        Palette();

        std::optional<ColourRole> roleFromName(const QString& name) const override;
        void setRoleColour(QPalette::ColorGroup group, ColourRole role, const QColor& colour) override;
        // Invalid for a group other than Active, Disabled and Inactive.
        QColor roleColour(QPalette::ColorGroup group, ColourRole role) const;
        void clearRoleColours();

        // Reads the palette file line by line. Lines beginning with "#" define named colours
        // ("#RRGGBB, name"; the first definition of a name wins); every other line assigns
        // "Role, colour[, disabled colour]" to a colour role or a QPalette role. Pieces are
        // separated by a comma and one white-space character. A file that does not open
        // leaves the palette as it is; anything not understood is skipped.
        void load(const QString& path = filePath());
        // "ovnr:/theme/palette.csv": the themed file of the current theme.
        static QString filePath();

        // The dictionary's colour of that name, else the name read as a colour text, else none.
        static std::optional<QColor> namedColour(const NamedColours& colours, const QString& name);
        // Applies the colour to the named role for QPalette::All or QPalette::Disabled.
        void setColour(const QString& roleName, const QColor& colour, QPalette::ColorGroup group);

    private:
        QColor m_roleColours[3][COLOUR_ROLE_COUNT];
    };

    ZelvoStyle();
    ~ZelvoStyle() override;

    const Palette& stylePalette() const { return m_palette; }
    // The application style when it is a ZelvoStyle, else null.
    static const ZelvoStyle* current();

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    // A drawing shown off that has no disabled drawing of its own fades to a little under
    // half its opacity, the look of the theme's "_disabled" drawings on either theme; the
    // other modes are the base style's.
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;

    // The arrow icon of a kind for a device pixel ratio, drawn once and then copied.
    QIcon cachedArrowIcon(int kind, qreal devicePixelRatio) const;

    // --- Shared drawing ------------------------------------------------------------------
    // A solid pen with square caps and bevel joins; the width is in device pixels.
    static QPen stylePen(const QColor& colour, qreal width);
    // A rounded rectangle inside the rect (inset by half the pen width), radius scaled.
    static void drawFrame(QPainter* painter, const QRect& rect, const QPen& pen, const QBrush& brush, int radius);
    // drawFrame with a 2-pixel border of the border colour; an invalid colour draws no
    // border or no fill.
    static void drawColouredFrame(QPainter* painter, const QRect& rect, const QColor& border, const QColor& fill,
                                  int radius);
    // An open two-segment chevron pointing the kind's way inside the rect.
    static void drawChevron(QPainter* painter, int kind, const QRectF& rect, const QPen& pen);
    static void drawDot(QPainter* painter, const QPointF& centre, const QBrush& brush);
    static QPixmap tintedPixmap(int kind, QPalette::ColorGroup group, int size, qreal devicePixelRatio,
                                const QPalette& palette);
    static QIcon tintedIcon(int kind, int size, qreal devicePixelRatio, const QPalette& palette);
    static QIcon metricArrowIcon(int kind, QStyle::PixelMetric metric, qreal devicePixelRatio, const QStyle* style);
    static std::pair<QIcon, QIcon> leftRightArrowIcons(QStyle::PixelMetric metric, qreal devicePixelRatio,
                                                       const QStyle* style);
    // A round swatch of the colour, outlined in WindowText; size in device pixels.
    static QIcon colourSwatchIcon(const QColor& colour, int size);
    // Diagonal stripes of width a: colour 2 on colour 1, or colour 1 on transparency when
    // colour 2 is invalid.
    static QBrush hatchBrush(int a, qreal devicePixelRatio, const QColor& colour1, const QColor& colour2);
    // 1: solid Positive; 2: Positive with AlternateBase stripes; 3: Text with AlternateBase
    // stripes; anything else: no brush.
    static QBrush backgroundBrush(int kind, qreal devicePixelRatio);
    // A capsule: a rectangle whose ends are half circles of the rect's height.
    static QPainterPath pillPath(const QRectF& rect);
    static QPalette negativeButtonPalette(const ZelvoStyle* style = current());
    static QPalette positiveButtonPalette(const ZelvoStyle* style = current());
    // The role's colour in the current application style's palette (current colour group,
    // or the given one); invalid while the application style is not a ZelvoStyle.
    static QColor colour(ColourRole role);
    static QColor colour(QPalette::ColorGroup group, ColourRole role);
    static QFont smallFont();
    static QFont subtitleFont();
    static QFont titleFont();
    // --- Card rows -------------------------------------------------------------------------
    // A rounded card with icon, title, subtitle, colour tags, action buttons and arrow.
    static void drawItemRow(QPainter* painter, const CardStyle& card);
    // The card's natural size for its kind and texts.
    static QSize itemRowSize(const CardStyle& card);
    // The id and rectangle of the action button under the point; -1 and an empty
    // rectangle where there is none.
    static std::pair<int, QRect> hitTestRowAction(const CardStyle& card, const QPoint& point);
    // drawFrame on a fractional rectangle, with the radius in pixels as given.
    static void drawRoundedRect(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush,
                                qreal radius);
    // The kit's three margins, scaled.
    static int smallMargin();
    static int tinyMargin();
    static int wideMargin();

    // The file's drawing at the scaled size, recoloured: Button for Off, ButtonText for On.
    static QIcon iconFromFile(const QString& path, const QPalette& palette, const QSize& size);
    // Every pixel takes the colour with the pixel's own alpha.
    static QPixmap recoloured(const QPixmap& pixmap, const QColor& colour);

private:
    QIcon makeArrowIcon(int kind, qreal devicePixelRatio) const;
    void drawButtonPanel(const QStyleOption* option, QPainter* painter) const;
    void drawLineEditPanel(const QStyleOption* option, QPainter* painter) const;
    void drawArrowIndicator(int kind, const QStyleOption* option, QPainter* painter) const;
    void drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawProgressFill(const QStyleOption* option, QPainter* painter) const;
    void drawSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void polishComboBox(QWidget* comboBox) const;
    QRect scrollBarRect(const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const;

    Palette m_palette;
    mutable std::map<std::pair<int, qreal>, QIcon> m_arrowIcons;
};

// The colour to draw a project object's colour with: transparent becomes the application
// palette's AlternateBase so that it stays visible; every other colour, and an invalid one,
// is returned as it is.
QColor resolvePaletteColour(const QColor& colour);
