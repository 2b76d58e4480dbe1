#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "property_models/configure_outputs_property_model.h"
#include "widgets/util/helper/helper_page.h"

class InformationPopupButton;
class IpConfigurationWidget;
class QLabel;
class QLineEdit;
class QSpinBox;
class SemiScrollArea;
class SpinBoxRefusal;
class SwitchControl;
class UndoManager;
class ZelvoSegmentedControl;
class ZelvoTitleLabel;

// The advanced output settings of one protocol: the refresh rate for all, the alternate
// eDMX address for all but DMX, and each protocol's own switches. Bound to the engine's
// configure-outputs property model, which turns every edit into a command.
class ConfigureOutputsPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ConfigureOutputsPropertyWidget(HelperPage* page, QWidget* parent = nullptr);
    ~ConfigureOutputsPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    ZelvoSegmentedControl* refreshRateControl() const { return m_refreshRate; }
    QWidget* edmxGroup() const { return m_edmxGroup; }
    QWidget* edmxAddressGroup() const { return m_edmxAddressGroup; }
    SwitchControl* alternateIpSwitch() const { return m_alternateIp; }
    IpConfigurationWidget* ipWidget() const { return m_ip; }
    QWidget* vlanRow() const { return m_vlanRow; }
    QSpinBox* vlanBox() const { return m_vlan; }
    // Under the VLAN tag while it shows none: the tags it takes.
    QLabel* vlanRefusal() const { return m_vlanRefusal; }
    // Empty while the VLAN tag box shows a tag it takes.
    QString vlanReason() const;
    QWidget* dmxGroup() const { return m_dmxGroup; }
    SwitchControl* mirrorSwitch() const { return m_mirror; }
    QWidget* artNetGroup() const { return m_artNetGroup; }
    SwitchControl* artNetBroadcastSwitch() const { return m_broadcast; }
    SwitchControl* artSyncSwitch() const { return m_artSync; }
    QWidget* kinetGroup() const { return m_kinetGroup; }
    SwitchControl* kinetSyncSwitch() const { return m_kinetSync; }
    QWidget* sacnGroup() const { return m_sacnGroup; }
    QLineEdit* passwordEdit() const { return m_password; }
    // Under the password after a key past its longest: the field never shows what it dropped.
    QLabel* passwordRefusal() const { return m_passwordRefusal; }

private:
    void showGroupsOf(OutputDriverType protocol);
    void onMirrorToggled(bool on);

    HelperPage* m_page;
    OutputDriverType m_protocol = OutputDriverType::Dmx;
    ZelvoTitleLabel* m_title;
    QLabel* m_refreshRateLabel;
    ZelvoSegmentedControl* m_refreshRate;
    QWidget* m_edmxGroup;
    QLabel* m_alternateIpLabel;
    SwitchControl* m_alternateIp;
    QWidget* m_edmxAddressGroup;
    IpConfigurationWidget* m_ip;
    QWidget* m_vlanRow;
    QLabel* m_vlanLabel;
    QSpinBox* m_vlan;
    QLabel* m_vlanRefusal;
    SpinBoxRefusal* m_vlanCheck = nullptr;
    QWidget* m_dmxGroup;
    QLabel* m_mirrorLabel;
    InformationPopupButton* m_mirrorInfo;
    SwitchControl* m_mirror;
    QWidget* m_artNetGroup;
    QLabel* m_broadcastLabel;
    InformationPopupButton* m_broadcastInfo;
    SwitchControl* m_broadcast;
    QLabel* m_artSyncLabel;
    InformationPopupButton* m_artSyncInfo;
    SwitchControl* m_artSync;
    QWidget* m_kinetGroup;
    QLabel* m_kinetSyncLabel;
    InformationPopupButton* m_kinetSyncInfo;
    SwitchControl* m_kinetSync;
    QWidget* m_sacnGroup;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QLabel* m_passwordRefusal;
};

// The settings page of the outputs helper: the property widget in a scroll area, with an
// undo scope of its own, so that Finish keeps its edits as one step of the helper and
// Cancel takes them back. An invalid alternate eDMX address never leaves the page.
class ConfigureOutputPropertiesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureOutputPropertiesHelperPage(HelperWidget* helper, UndoManager& undoManager,
                                        ConfigureOutputsPropertyModel* propertyModel);
    ~ConfigureOutputPropertiesHelperPage() override;

    void setProtocol(OutputDriverType protocol);
    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    // Commit waits while the VLAN tag shown is not the one it would keep.
    bool isValid() const override;
    QString invalidReason() const override;

    // The text the page shows for a validity code of the alternate address.
    static QString problemText(uint32_t code);

    ConfigureOutputsPropertyWidget* propertyWidget() const { return m_widget; }
    SemiScrollArea* scrollArea() const { return m_scrollArea; }

private:
    ConfigureOutputsPropertyModel* m_model;
    SemiScrollArea* m_scrollArea;
    ConfigureOutputsPropertyWidget* m_widget;
};
