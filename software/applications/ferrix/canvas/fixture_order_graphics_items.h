#pragma once

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsLineItem>

// A graphics item that paints with antialiasing and gives the painter its previous render
// hints back, so that the items painted after it look as they would without it.
template <class Base>
class AntiAliasedGraphicsItem : public Base
{
public:
    using Base::Base;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        const bool wasAntialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, true);
        Base::paint(painter, option, widget);
        painter->setRenderHint(QPainter::Antialiasing, wasAntialiased);
    }
};

// The lines of the effect-order overlay: the thick lines between consecutive steps of the
// order and the thin spokes from a step's fixtures to its centre. Above the plan's items.
class FixtureOrderLineItem : public AntiAliasedGraphicsItem<QGraphicsLineItem>
{
public:
    static constexpr qreal Z_VALUE = 10;

    explicit FixtureOrderLineItem(QGraphicsItem* parent = nullptr);
};

// The dots of the effect-order overlay, in the theme's Positive colour. They ignore the
// view's transformations, so their size is in screen pixels at every zoom.
class FixtureOrderNodeItem : public AntiAliasedGraphicsItem<QGraphicsEllipseItem>
{
public:
    explicit FixtureOrderNodeItem(QGraphicsItem* parent = nullptr);
};

// The kinds of line: 0 joins two consecutive steps, 1 two steps across a break in the
// order (dotted), 2 is a spoke from a fixture to its step's centre.
enum FixtureOrderLineKind : int { StepLine = 0, BreakLine = 1, SpokeLine = 2 };
// The kinds of dot: 0 the centre of a step, 1 a fixture in scope.
enum FixtureOrderNodeKind : int { StepNode = 0, FixtureNode = 1 };

// A cosmetic pen in the Positive colour with the kind's width (DPI-scaled) and style;
// any other kind leaves the pen as it is.
void setLineStyle(FixtureOrderLineItem* item, int kind);
// The kind's ellipse rectangle (screen pixels) and z value; any other kind leaves the
// node as it is.
void setNodeStyle(FixtureOrderNodeItem* item, int kind);
