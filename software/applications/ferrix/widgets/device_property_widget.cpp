/*
 * Builds a name field tied to the device name model, and a properties page that stacks this field
 * above two holders, one for remote devices and one for stations. A finished edit goes to the
 * model as a value, and what the model reports comes back through updateEditor, which writes the
 * field. The holders start empty: their content is handed in later, and their visibility follows
 * property 0 of the matching model, whether or not they have been filled.
 */
#include "widgets/device_property_widget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "property_models/device_name_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "property_models/station_property_model.h"

DeviceNamePropertyWidget::DeviceNamePropertyWidget(EnginePropertyModels& models, QWidget* parent)
    : TranslatableWidget(parent)
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("deviceName"));
    m_caption->setBuddy(m_name);
    grid->addWidget(m_caption, 0, 0);
    grid->addWidget(m_name, 0, 1);
    // Built on the widget, this layout becomes its own; it takes over the grid, which was made
    // without a parent.
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    // A refused name stays as typed until the model reports the name again.
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { setValue(DeviceNamePropertyModel::Name, m_name->text()); });
    setPropertyModel(models.deviceNamePropertyModel());
}

void DeviceNamePropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    if (propertyId == DeviceNamePropertyModel::Name)
        updateLineEdit(m_name, value, propertyFlags(DeviceNamePropertyModel::Name));
}

void DeviceNamePropertyWidget::retranslateUi()
{
    m_caption->setText(tr("Name"));
}

DevicePropertyWidget::DevicePropertyWidget(EnginePropertyModels& models, QWidget* parent) : PropertiesView(parent)
{
    // Made without a parent: adding the page to the layout below gives it, like the holders, to
    // this widget.
    m_namePage = new DeviceNamePropertyWidget(models);
    m_namePage->layout()->setContentsMargins(0, 0, 0, 0);
    m_remotePage = makeHolder();
    m_stationPage = makeHolder();
    auto* page = new QVBoxLayout(this);
    page->addWidget(m_namePage);
    page->addWidget(m_remotePage);
    page->addWidget(m_stationPage);
    // Takes the spare height, so the visible pages stay at the top when a holder is hidden.
    page->addStretch();
    // Hidden until the models first report what is selected.
    m_remotePage->hide();
    m_stationPage->hide();

    StationPropertyModel* stations = models.stationPropertyModel();
    RemoteDevicePropertyModel* devices = models.remoteDevicePropertyModel();
    for (QAction* action : {stations->action(StationPropertyModel::EditInterfaceAction),
                            stations->action(StationPropertyModel::PreviewInterfaceAction),
                            devices->action(RemoteDevicePropertyModel::BeaconAction),
                            devices->action(RemoteDevicePropertyModel::ReloadFirmwareAction),
                            devices->action(RemoteDevicePropertyModel::ConfigureDeviceAction)}) {
        // The beacon toggle is there only once the engine has one.
        if (action)
            addLeadingAction(action);
    }
    addTrailingAction(devices->action(RemoteDevicePropertyModel::DeleteAction));

    // Both holders share this rule: property 0 read as a number decides, so 2 shows the holder and
    // 0 hides it. A value that cannot be read as a number counts as 0 and hides it too; other
    // properties leave it alone.
    const auto follow = [](QWidget* holder) {
        return [holder](int propertyId, const QVariant& value) {
            if (propertyId == 0)
                holder->setVisible(value.toUInt() != 0);
        };
    };
    connect(devices, &AbstractPropertyModel::valueChanged, this, follow(m_remotePage));
    connect(stations, &AbstractPropertyModel::valueChanged, this, follow(m_stationPage));
}

QWidget* DevicePropertyWidget::makeHolder()
{
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// Adds the page below whatever the holder has already; a second call does not replace the first
// page. A page without a layout has no margins to clear and goes in as it is.
void DevicePropertyWidget::fill(QWidget* holder, QWidget* page)
{
    if (page->layout())
        page->layout()->setContentsMargins(0, 0, 0, 0);
    holder->layout()->addWidget(page);
}

void DevicePropertyWidget::setRemoteDevicePageContent(QWidget* page)
{
    fill(m_remotePage, page);
}

void DevicePropertyWidget::setStationPageContent(QWidget* page)
{
    fill(m_stationPage, page);
}
