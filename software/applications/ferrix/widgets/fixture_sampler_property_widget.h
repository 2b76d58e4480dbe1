#pragma once

#include <memory>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class FixtureSamplerPropertyModel;
class PropertyRefusals;
class QLabel;
class QSpinBox;
class RotationSpinBox;

// The properties page of the pixel-grid editor mode: the rows, columns and angle of the
// grid being edited, with the mode's Commit and Cancel and the grid's "Best fit" in the
// panel's tool bar. Every edit goes to the FixtureSamplerPropertyModel it is given. A count
// the boxes cannot take (emptied, or below their range) is put back and said under them.
class FixtureSamplerPropertyWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    static constexpr int MINIMUM_COUNT = 1;
    static constexpr int MAXIMUM_COUNT = 1000;

    explicit FixtureSamplerPropertyWidget(FixtureSamplerPropertyModel* model, QWidget* parent = nullptr);
    ~FixtureSamplerPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    // The model's flags are not applied: the three editors are always there.
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    void retranslateUi() override;

    QSpinBox* rowsEditor() const { return m_rows; }
    QSpinBox* columnsEditor() const { return m_columns; }
    RotationSpinBox* angleEditor() const { return m_angle; }
    // Why a count shows other than what was typed there; hidden until then.
    QLabel* countRefusal() const { return m_countRefusal; }

protected:
    // A grid edit begun anew shows nothing said of the last one.
    void showEvent(QShowEvent* event) override;

private:
    void refuseCount(bool refused, QSpinBox* box, const QLabel* caption);

    QLabel* m_rowsLabel;
    QLabel* m_columnsLabel;
    QLabel* m_angleLabel;
    QSpinBox* m_rows;
    QSpinBox* m_columns;
    RotationSpinBox* m_angle;
    QLabel* m_countRefusal;
    std::unique_ptr<PropertyRefusals> m_refusals;
};
