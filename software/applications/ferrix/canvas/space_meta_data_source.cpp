/*
 * Looks up the palette's Mid colour on each call, caching nothing.
 */
#include "canvas/space_meta_data_source.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

QColor NoSpaceMetaData::defaultColour() const
{
    return QGuiApplication::palette().color(QPalette::Mid);
}
