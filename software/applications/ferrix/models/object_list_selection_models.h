#pragma once

#include "models/zelvo_selection_model_bridge.h"

// The selection models of the object list views. Each fixes its array, the size of its id
// set (the array's capacity) and the manager's calls for one object and for a set; the
// view becomes the parent. Rows are found through the object list behind the view's
// proxies.
class ObjectListSelectionModel : public ZelvoSelectionModelBridge
{
    Q_OBJECT

public:
    using ZelvoSelectionModelBridge::ZelvoSelectionModelBridge;

protected:
    QModelIndex indexForObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
};

class FixtureSelectionModel : public ObjectListSelectionModel
{
    Q_OBJECT

public:
    FixtureSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model, QObject* view);

protected:
    void selectObject(Archive::ObjectId objectId, SelectFlags flags) override;
    void selectObjects(const Bits& objectIds, SelectFlags flags) override;
};

class MediaClipSelectionModel : public ObjectListSelectionModel
{
    Q_OBJECT

public:
    MediaClipSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model, QObject* view);

protected:
    void selectObject(Archive::ObjectId objectId, SelectFlags flags) override;
    void selectObjects(const Bits& objectIds, SelectFlags flags) override;
};

class SceneSelectionModel : public ObjectListSelectionModel
{
    Q_OBJECT

public:
    SceneSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model, QObject* view);

protected:
    void selectObject(Archive::ObjectId objectId, SelectFlags flags) override;
    void selectObjects(const Bits& objectIds, SelectFlags flags) override;
};

class StationSelectionModel : public ObjectListSelectionModel
{
    Q_OBJECT

public:
    StationSelectionModel(ZelvoSelectionManager* manager, QAbstractItemModel* model, QObject* view);

protected:
    void selectObject(Archive::ObjectId objectId, SelectFlags flags) override;
    void selectObjects(const Bits& objectIds, SelectFlags flags) override;
};
