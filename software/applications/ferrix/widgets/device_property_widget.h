#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class EnginePropertyModels;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One name field over the selected remote devices and stations, bound to the engine's
// device name model. The model's flags only decide how the name is shown.
class DeviceNamePropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit DeviceNamePropertyWidget(EnginePropertyModels& models, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    void retranslateUi() override;

    QLineEdit* nameEditor() const { return m_name; }

private:
    QLabel* m_caption;
    QLineEdit* m_name;
};

// The properties page of selected network devices other than controllers: the device
// name on top, then the remote device page while remote devices are selected and the
// station page while stations are selected. The tool bar carries the station and remote
// device actions whatever is selected; the models decide what is shown and enabled.
class DevicePropertyWidget : public PropertiesView<QWidget>
{
    Q_OBJECT

public:
    explicit DevicePropertyWidget(EnginePropertyModels& models, QWidget* parent = nullptr);

    DeviceNamePropertyWidget* namePage() const { return m_namePage; }
    // The holders of the remote device page and the station page; each is shown while
    // objects of its kind are selected.
    QWidget* remoteDevicePage() const { return m_remotePage; }
    QWidget* stationPage() const { return m_stationPage; }
    // Puts a page into its holder (which takes it); its own margins become zero.
    void setRemoteDevicePageContent(QWidget* page);
    void setStationPageContent(QWidget* page);

private:
    static QWidget* makeHolder();
    static void fill(QWidget* holder, QWidget* page);

    DeviceNamePropertyWidget* m_namePage;
    QWidget* m_remotePage;
    QWidget* m_stationPage;
};
