#pragma once

#include <memory>

#include "helpers/project_properties/titled_widget_page.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

namespace Korvel {
class LengthStrategy;
}

class BackgroundElementModel;
class CanvasPropertyModel;
class CardButton;
class KorvelToolButton;
class LengthSpinBox;
class QComboBox;
class QLabel;
class SwitchControl;

// The canvas questions of one form: the length unit, the background images (a card that
// adds the first image or edits them, and one that clears them), the canvas size and the
// grid. Every edit is a setValue on the bound canvas model, which stores it (in memory or
// as a command on the open project); the widget shows what the model answers. Lengths are
// shown in the unit of the model's length strategy.
class ConfigureCanvasPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Lengths the spin boxes accept, in millimetres.
    static constexpr double MinimumLength = 1;
    static constexpr double MaximumLength = 81920;

    // Bind with setPropertyModel afterwards; the background model outlives the widget.
    ConfigureCanvasPropertyWidget(std::shared_ptr<Korvel::LengthStrategy> lengths, BackgroundElementModel* model,
                                  QWidget* parent = nullptr);
    ~ConfigureCanvasPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void propertyModelChanged(AbstractPropertyModel* previous, AbstractPropertyModel* current) override;
    void retranslateUi() override;

    QComboBox* unitsBox() const { return m_units; }
    CardButton* backgroundCard() const { return m_backgroundCard; }
    CardButton* clearCard() const { return m_clearCard; }
    LengthSpinBox* widthBox() const { return m_width; }
    LengthSpinBox* heightBox() const { return m_height; }
    KorvelToolButton* fitButton() const { return m_fitButton; }
    SwitchControl* gridSwitch() const { return m_grid; }
    LengthSpinBox* spacingBox() const { return m_spacing; }
    QLabel* spacingLabel() const { return m_spacingLabel; }

private:
    // "Add a background..." while the model lists no image, else "Edit background...".
    void updateBackgroundCard();

    BackgroundElementModel* m_model;
    std::shared_ptr<Korvel::LengthStrategy> m_lengths;
    QLabel* m_imagesLabel;
    QLabel* m_spacingLabel;
    QLabel* m_gridLabel;
    QLabel* m_sizeLabel;
    QLabel* m_unitsLabel;
    CardButton* m_clearCard;
    CardButton* m_backgroundCard;
    KorvelToolButton* m_fitButton;
    LengthSpinBox* m_spacing;
    LengthSpinBox* m_height;
    SwitchControl* m_grid;
    QComboBox* m_units;
    LengthSpinBox* m_width;
};

// The first page of the configure-canvas helper and a page of the new-project helper: the
// title over a ConfigureCanvasPropertyWidget bound to the helper's canvas model (the open
// project's or the new project's), with the helper's background element model.
class CanvasPropertiesHelperPage : public TitledWidgetPage
{
    Q_OBJECT

public:
    CanvasPropertiesHelperPage(HelperWidget* helper, CanvasPropertyModel* canvasModel, BackgroundElementModel* model);
    ~CanvasPropertiesHelperPage() override;

    void retranslateUi() override;

    ConfigureCanvasPropertyWidget* propertyWidget() const { return m_widget; }

private:
    CanvasPropertiesHelperPage(HelperWidget* helper, ConfigureCanvasPropertyWidget* widget,
                               CanvasPropertyModel* canvasModel);

    ConfigureCanvasPropertyWidget* m_widget;
};
