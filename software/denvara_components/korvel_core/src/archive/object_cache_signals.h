#pragma once

#include <QObject>

namespace Archive {

// The announcements of an object cache, in the terms of an item model, so that
// a model over the cache can pass them on as they come. Blocking its signals
// silences the cache.
class ObjectCacheSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void dataChanged(int firstRow, int lastRow);
    void rowsAboutToBeInserted(int firstRow, int lastRow);
    void rowsAboutToBeRemoved(int firstRow, int lastRow);
    void rowsInserted(int firstRow, int lastRow);
    void rowsRemoved(int firstRow, int lastRow);
    void cacheAboutToBeReset();
    void cacheReset();
};

} // namespace Archive
