#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class EnginePropertyModels;
class QGridLayout;
class QLabel;
class QLineEdit;
class ZelvoProgressiveDisclosureButton;

// The properties page of the selected media clips: their name, which can be edited, and
// the media facts of the clip the model describes (format, resolution, duration, frame
// rate, bit rate), which cannot. Bound to the engine's media clip property model, which
// renames the clips with one undoable command.
class MediaClipPropertiesWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    explicit MediaClipPropertiesWidget(EnginePropertyModels& models, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    // The facts are read-only and the name is always editable: no flag is shown.
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    void retranslateUi() override;

    // The texts of the facts as the page shows them.
    static QString durationText(const QVariant& value);
    static QString frameRateText(const QVariant& value);
    static QString bitRateText(const QVariant& value);

    QLineEdit* nameEditor() const { return m_name; }
    QLabel* formatLabel() const { return m_format; }
    QLabel* resolutionLabel() const { return m_resolution; }
    QLabel* durationLabel() const { return m_duration; }
    QLabel* frameRateLabel() const { return m_frameRate; }
    QLabel* bitRateLabel() const { return m_bitRate; }
    ZelvoProgressiveDisclosureButton* disclosureButton() const { return m_disclosure; }
    QWidget* metaDataPanel() const { return m_metaData; }

private:
    void buildPage();
    void alignCaptions();

    QLabel* m_mediaHeading;
    QLabel* m_nameCaption;
    QLineEdit* m_name;
    QLabel* m_metaDataHeading;
    QLabel* m_formatCaption;
    QLabel* m_format;
    QLabel* m_resolutionCaption;
    QLabel* m_resolution;
    QLabel* m_durationCaption;
    QLabel* m_duration;
    QLabel* m_frameRateCaption;
    QLabel* m_frameRate;
    QLabel* m_bitRateCaption;
    QLabel* m_bitRate;
    QGridLayout* m_mediaGrid;
    QGridLayout* m_metaDataGrid;
    QWidget* m_metaData;
    ZelvoProgressiveDisclosureButton* m_disclosure;
};
