#include "appengine/plan/space_meta_data_source.h"

#include "appengine/style/zelvo_style.h"

QColor SpaceMetaDataSource::defaultColour() const
{
    // A transparent object colour is drawn in the palette's stand-in.
    return resolvePaletteColour(QColor(Qt::transparent));
}

const std::vector<QColor>& NoSpaceMetaData::parentColours(Archive::ObjectId) const
{
    static const std::vector<QColor> none;
    return none;
}
