#pragma once

#include <memory>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class EnginePropertyModels;
class InformationPopupButton;
class PropertyRefusals;
class QCheckBox;
class QLabel;
class QToolButton;
class RemoteDeviceNumberSpinBox;
class ZelvoProgressiveDisclosureButton;

// The one setting of the DMX node: whether its outputs hold the last look when the data
// connection is lost. Shown inside the remote device page while DMX nodes are selected.
class WykPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit WykPropertyWidget(AbstractPropertyModel* model, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    // The setting is always shown while the page is.
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}
    void retranslateUi() override;

    QLabel* caption() const { return m_label; }
    QCheckBox* holdLastLook() const { return m_check; }
    InformationPopupButton* information() const { return m_information; }
    ZelvoProgressiveDisclosureButton* disclosure() const { return m_disclosure; }

private:
    QLabel* m_label;
    QCheckBox* m_check;
    InformationPopupButton* m_information;
    ZelvoProgressiveDisclosureButton* m_disclosure;
};

// The remote device part of the device page: the device number and the state of the
// physical device that matches the selection (assigned, online, addressed, firmware,
// address), with the actions that fix what it reports.
class RemoteDevicePropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit RemoteDevicePropertyWidget(EnginePropertyModels& models, QWidget* parent = nullptr);
    ~RemoteDevicePropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    // The types whose devices draw their numbers from one range with the type's.
    static QList<uint8_t> typesSharingNumbers(uint8_t type);

    RemoteDeviceNumberSpinBox* numberBox() const { return m_number; }
    // Why the number shows other than what was typed there (in use by another device, or no
    // number of the range); hidden until then.
    QLabel* numberRefusal() const { return m_numberRefusal; }
    QWidget* statusPanel() const { return m_statusPanel; }
    QWidget* statusGroup() const { return m_statusGroup; }
    QLabel* statusLabel() const { return m_status; }
    QToolButton* changeDeviceButton() const { return m_changeDevice; }
    QWidget* details() const { return m_details; }
    QWidget* firmwareGroup() const { return m_firmwareGroup; }
    QLabel* firmwareWarning() const { return m_firmwareWarning; }
    QToolButton* reloadFirmwareButton() const { return m_reloadFirmware; }
    QLabel* firmwareValue() const { return m_firmwareValue; }
    QLabel* addressValue() const { return m_addressValue; }
    WykPropertyWidget* wykPage() const { return m_wyk; }

protected:
    // A new theme brings a new warning colour.
    void changeEvent(QEvent* event) override;

private:
    void updateNumberBox();
    void updateNumberEnabled();
    void updateStatusText();
    void updateStatusColour();
    void updateDetailsVisibility();
    void updateFirmwareWarning();
    // One caption column down the number, the details and the hold-last-look setting.
    void alignCaptions();
    // The short name of the selected devices' type; the generic name for mixed types.
    QString typeName() const;

    QLabel* m_numberLabel;
    RemoteDeviceNumberSpinBox* m_number;
    QLabel* m_numberRefusal;
    std::unique_ptr<PropertyRefusals> m_refusals;
    QWidget* m_statusPanel;
    QWidget* m_statusGroup;
    QLabel* m_status;
    QToolButton* m_changeDevice;
    QWidget* m_details;
    QWidget* m_firmwareGroup;
    QLabel* m_firmwareWarning;
    QToolButton* m_reloadFirmware;
    QLabel* m_firmwareLabel;
    QLabel* m_firmwareValue;
    QLabel* m_addressLabel;
    QLabel* m_addressValue;
    WykPropertyWidget* m_wyk;
    // Whether the box found a number free for its types; without one it stays disabled,
    // whatever the model's flags allow.
    bool m_numberFree = false;
    bool m_numberAllowed = true;
};
