#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class ControllerPropertyModel;
class QGridLayout;
class QLabel;
class QToolButton;

// The properties page of the project's controller: short status sentences, each with the
// action that fixes or uses what it reports (another controller, the remote site, the
// firmware, the upload, the overrides, the inputs), then its capacity, firmware and
// address. Every sentence comes from the controller model, which owns the actions; the
// page only arranges them.
class ControllerPropertyWidget
    : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    // The model is not owned.
    explicit ControllerPropertyWidget(ControllerPropertyModel* model, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    // The remote-site sentence for the site bits, the application's own connection to a
    // site and the site's name.
    static QString siteText(uint siteBits, bool applicationOnSite, const QString& siteName);

    QLabel* statusLabel() const { return m_status; }
    // That the controller asks for a log-in, with Log in; hidden while it asks for none.
    QWidget* loginSection() const { return m_loginSection; }
    QLabel* loginLabel() const { return m_login; }
    QWidget* siteSection() const { return m_siteSection; }
    QLabel* siteLabel() const { return m_site; }
    QWidget* firmwareSection() const { return m_firmwareSection; }
    QLabel* firmwareWarning() const { return m_firmwareWarning; }
    QLabel* firmwareNote() const { return m_firmwareNote; }
    QWidget* projectSection() const { return m_projectSection; }
    QLabel* projectLabel() const { return m_project; }
    QToolButton* uploadButton() const { return m_uploadButton; }
    QWidget* overridesSection() const { return m_overridesSection; }
    QLabel* overridesLabel() const { return m_overrides; }
    QWidget* details() const { return m_details; }
    QLabel* capacityValue() const { return m_capacityValue; }
    // That the project's patch no longer fits the reported capacity; hidden while it fits.
    QLabel* capacityWarning() const { return m_capacityWarning; }
    QLabel* firmwareValue() const { return m_firmwareValue; }
    QLabel* addressValue() const { return m_addressValue; }
    QToolButton* button(int actionId) const;

protected:
    // A new theme brings a new warning colour.
    void changeEvent(QEvent* event) override;

private:
    QWidget* addSection(QLayout* page, QLabel* sentence, int actionId, bool textBesideIcon);
    void updateStatus();
    void updateLoginSection();
    void updateSite();
    void updateFirmwareSection();
    void updateFirmwareWarning();
    void updateProjectState();
    void updateCapacityWarning();
    void updateDetailsVisibility();
    QVariant modelValue(int propertyId) const;

    ControllerPropertyModel* m_model;
    QLabel* m_status;
    QWidget* m_loginSection;
    QLabel* m_login;
    QWidget* m_siteSection;
    QLabel* m_site;
    QWidget* m_firmwareSection;
    QLabel* m_firmwareWarning;
    QLabel* m_firmwareNote;
    QWidget* m_projectSection;
    QLabel* m_project;
    QToolButton* m_uploadButton = nullptr;
    QWidget* m_overridesSection;
    QLabel* m_overrides;
    QWidget* m_details;
    QLabel* m_capacityLabel;
    QLabel* m_capacityValue;
    QLabel* m_capacityWarning;
    QLabel* m_firmwareLabel;
    QLabel* m_firmwareValue;
    QLabel* m_addressLabel;
    QLabel* m_addressValue;
    QWidget* m_inputsSection;
    QList<std::pair<int, QToolButton*>> m_buttons;
};
