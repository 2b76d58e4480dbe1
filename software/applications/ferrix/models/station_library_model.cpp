/*
 * Presents the station library as a flat, read-only list by asking the library for the model at a
 * row on every call. Nothing is cached here, so the rows are whatever the library returns, and a
 * null library reads as an empty list.
 */
#include "models/station_library_model.h"

#include "models/station_library.h"
#include "stations/station.h"

StationLibraryModel::StationLibraryModel(StationLibrary* library, QObject* parent)
    : QAbstractListModel(parent), m_library(library)
{
}

int StationLibraryModel::rowCount(const QModelIndex& parent) const
{
    // A list: the rows hang off the root only, so views and proxies find no children.
    return parent.isValid() || !m_library ? 0 : m_library->modelCount();
}

int StationLibraryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant StationLibraryModel::data(const QModelIndex& index, int role) const
{
    // An index made by another model, such as a proxy over this one, is refused, since its row
    // could mean a different station; callers map to the source first.
    if (!m_library || index.row() < 0 || index.column() < 0 || index.model() != this)
        return {};
    const StationModel* model = m_library->modelAt(index.row());
    if (!model)
        return {};
    if (role == Qt::DisplayRole && index.column() == 0)
        return model->name;
    if (role == Qt::ToolTipRole)
        return toolTip(*model);
    if (role == KEY_ROLE)
        return QVariant::fromValue(model->key);
    return {};
}

// Builds the size text first and then picks a sentence by model class. A touch screen of 800 by
// 480 reads "A touch screen mounted on site, 800 × 480 pixels". QSize counts as invalid when
// either side is negative, and then the variant without a size is used.
QString StationLibraryModel::toolTip(const StationModel& model)
{
    // A model name says little to someone who has not met the hardware: what it is, and
    // the screen the pages are made for.
    const QString screen = model.screenSize.isValid()
                               ? tr("%1 \u00D7 %2 pixels").arg(model.screenSize.width()).arg(model.screenSize.height())
                               : QString();
    switch (model.modelClass) {
    case StationModel::TouchScreen:
        return screen.isEmpty() ? tr("A touch screen mounted on site")
                                : tr("A touch screen mounted on site, %1").arg(screen);
    case StationModel::MobileTouchApplication:
        return screen.isEmpty() ? tr("The touch app on a phone or tablet")
                                : tr("The touch app on a phone or tablet, pages of %1").arg(screen);
    // Model classes without a sentence of their own still get a general one.
    default:
        return screen.isEmpty() ? tr("A station people operate on site")
                                : tr("A station people operate on site, %1").arg(screen);
    }
}

QVariant StationLibraryModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section == 0 && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}
