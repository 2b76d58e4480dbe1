#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QList>

#include "archive/archive_ids.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "stream/bitvector.h"

class FixtureSamplerEditor;
class QAction;
class UndoManager;

// The properties of the fixture sampler being edited on the canvas: the row and column
// counts of its grid and its angle, and the actions of its properties page (the sampler
// editor's Commit and Cancel, and "Best fit"). Its subject is not the selection: the
// fixture sampler editor names the sampler when a grid edit starts and clears it when it
// ends.
//
// GUI thread only.
class FixtureSamplerPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum PropertyId
    {
        Rows = 0,
        Columns = 1,
        Angle = 2,
    };
    enum ActionId
    {
        CommitAction = 0,
        CancelAction = 1,
        BestFitAction = 2,
    };
    // The capacity of the FixtureSampler array.
    static constexpr size_t SAMPLER_BITS = 1830;

    // Edits go through the undo manager; the commit and cancel actions are the editor's.
    FixtureSamplerPropertyModel(UndoManager* undoManager, FixtureSamplerEditor* editor, QObject* parent = nullptr);
    ~FixtureSamplerPropertyModel() override;

    // -1 for none.
    void setSampler(int samplerId);
    // The changed objects of a commit to the FixtureSampler array (ids of the objects
    // still present; removed ones are left out by the caller's list).
    void onFixtureSamplersChanged(const QList<Archive::ObjectId>& changedSamplers);
    void updateIcons();
    void retranslate() override;

    QVariant value(int propertyId) const override;
    // Rows and columns only with exactly one sampler; the angle is brought into [0, 360)
    // and a value that is not a finite number is refused.
    bool setValue(int propertyId, const QVariant& value) override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;

    const bitvector& samplers() const { return m_samplers; }

private:
    void refresh();
    void bestFit();

    UndoManager* m_undoManager;
    FixtureSamplerEditor* m_editor;
    bitvector m_samplers;
    CommonValue<uint> m_rows;
    CommonValue<uint> m_columns;
    CommonValue<double> m_angle;
    QAction* m_bestFit;
};
