#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QPalette>

#include "appengine/style/zelvo_style.h"

// Everything a card row is drawn from: the list rows, browsers and card widgets fill one and
// hand it to ZelvoStyle::drawItemRow. Invalid colours and empty brushes mean "the palette's
// own"; a copy is cheap enough to make per painted row.
struct CardStyle
{
    enum Flag
    {
        Decoration = 0x1,
        DetailedText = 0x2,
        Arrow = 0x4,
        LeftColourTag = 0x8,
        RightColourTag = 0x10,
        Hotspot = 0x20,
        SingleLineDetailedText = 0x40,
    };

    enum Kind
    {
        CompactRow = 0,
        Row = 1,
        TwoLineRow = 2,
        TallCard = 3,
        Tile = 4,
    };

    enum SubtitlePlacement
    {
        RightColumn = 1,
        BelowTitle = 2,
    };

    // A small button at the card's right end; its id is what hit testing answers.
    struct Action
    {
        int id = -1;
        QIcon icon;
        int state = 0;
    };

    int flags = 0;
    int kind = TwoLineRow;
    QRectF rect;
    double devicePixelRatio = 1.0;
    // The style that measures and draws; null falls back to the application style.
    const ZelvoStyle* style = nullptr;
    double opacity = 1.0;
    QPalette palette;
    QColor borderColour;
    QColor backgroundColour;
    QColor titleColour;
    QColor subtitleColour;
    QColor outlineColour;
    QBrush leftBrush;
    QBrush rightBrush;
    int state = 0;
    int checkState = 0;
    QIcon icon;
    QSize iconSize;
    QString title;
    QString subtitle;
    QFont titleFont = ZelvoStyle::subtitleFont();
    QFont subtitleFont = ZelvoStyle::smallFont();
    int elideMode = Qt::ElideRight;
    int subtitlePlacement = BelowTitle;
    QList<Action> actions;

    bool has(Flag flag) const { return (flags & flag) != 0; }
};
