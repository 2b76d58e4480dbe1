#pragma once

#include <memory>
#include <vector>

#include <QtCore/QByteArray>
#include <QtGui/QColor>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"
#include "helpers/configure_integrations/integration_commit_note.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_page.h"

namespace Archive {
class ObjectTransponder;
}
class IPAddressEdit;
class SpinBoxRefusal;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class SpaceMetaData;
class UndoManager;
class ZelvoSegmentedControl;
class ZelvoTitleLabel;

using index_t = int;

// The receiving device of the Ethernet output integration: address, port, transport.
class EthernetOutputIntegrationDeviceEditor : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        Address = 0,
        Port = 1,
        Transport = 2,
    };

    EthernetOutputIntegrationDeviceEditor(UndoManager& undoManager, QObject* parent = nullptr);
    ~EthernetOutputIntegrationDeviceEditor() override;

    QVariant value(int propertyId) const override;
    // True when the project took the change.
    bool setValue(int propertyId, const QVariant& value) override;
    QList<int> propertyIds() const override;
    void reload();

private:
    UndoManager& m_undoManager;
    std::unique_ptr<Archive::ObjectTransponder> m_transponder;
    uint32_t m_address = 0;
    uint16_t m_port = 1024;
    EthernetOutputIntegrationSettings::TransportProtocol m_transport =
        EthernetOutputIntegrationSettings::TransportProtocol::Udp;
};

// One message per scene of the project, scenes of outer spaces first.
class EthernetOutputIntegrationSceneMappingEditor : public QObject
{
    Q_OBJECT

public:
    EthernetOutputIntegrationSceneMappingEditor(UndoManager& undoManager, const SpaceMetaData* spaces,
                                                QObject* parent = nullptr);
    ~EthernetOutputIntegrationSceneMappingEditor() override;

    void rebuildScenes();
    void reloadMessages();
    index_t rowCount() const { return index_t(m_sceneIds.size()); }
    QByteArray message(index_t row) const;
    Archive::ObjectId sceneId(index_t row) const;
    QColor spaceColour(index_t row) const;
    std::vector<QColor> ancestorColours(index_t row) const;
    // True when the project took the bytes.
    bool setMessage(index_t row, const QByteArray& bytes);

signals:
    void messageChanged(index_t index, QByteArray message);

private:
    Archive::ObjectId spaceOf(index_t row) const;

    UndoManager& m_undoManager;
    const SpaceMetaData* m_spaces;
    std::unique_ptr<Archive::ObjectTransponder> m_transponder;
    std::vector<Archive::ObjectId> m_sceneIds;
    Archive::ConstObjectPtr<EthernetOutputIntegrationSettings> m_settings;
};

class EthernetOutputIntegrationDeviceEditorWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    EthernetOutputIntegrationDeviceEditorWidget(EthernetOutputIntegrationDeviceEditor* editor,
                                                QWidget* parent = nullptr);

    void retranslate();
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int, AbstractPropertyModel::Flags) override {}

    IPAddressEdit* addressEdit() const { return m_address; }
    QSpinBox* portBox() const { return m_port; }
    QComboBox* transportBox() const { return m_transport; }
    // Under the port box while it shows no port: the numbers it takes.
    QLabel* portRefusal() const { return m_portRefusal; }
    // Empty while the port box shows a port it takes.
    QString portReason() const;

signals:
    void portRefusalChanged();

private:
    QLabel* m_addressLabel;
    IPAddressEdit* m_address;
    QLabel* m_portLabel;
    QSpinBox* m_port;
    QLabel* m_portRefusal;
    SpinBoxRefusal* m_portCheck = nullptr;
    QLabel* m_transportLabel;
    QComboBox* m_transport;
};

// A scene's space as a coloured band, indented by one thin bar per enclosing space.
class SpaceChildLabel : public CardLabel
{
    Q_OBJECT

public:
    explicit SpaceChildLabel(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    void setAncestorColours(const std::vector<QColor>& colours);

protected:
    void fillCardStyle(CardStyle& card) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    std::vector<QColor> m_bars;
};

// Messages are text to the user: UTF-8 is shown and typed as such. Bytes that are not
// UTF-8 are shown as "\xNN" (and a backslash as "\\") so that nothing is lost when the
// message is shown, and the escapes turn back into the same bytes when it is stored.
namespace EthernetOutputMessageText {
bool isUtf8(const QByteArray& bytes);
QString display(const QByteArray& bytes);
// Of a text shown by display: the bytes it stands for.
QByteArray bytes(const QString& text, bool escaped);
} // namespace EthernetOutputMessageText

class EthernetOutputIntegrationSceneMappingWidget : public QWidget
{
    Q_OBJECT

public:
    EthernetOutputIntegrationSceneMappingWidget(EthernetOutputIntegrationSceneMappingEditor* editor,
                                                QWidget* parent = nullptr);

    void rebuild();
    void retranslate();
    QLineEdit* messageEdit(index_t row) const;
    SpaceChildLabel* sceneLabel(index_t row) const;
    // Whether a field shows a message typed and not yet taken (which it is as the field is
    // left or confirmed, or as Commit is clicked).
    bool hasTypedMessage() const;

signals:
    // A message field's text was typed in.
    void messageTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMessage(index_t row, const QByteArray& message);
    void onEditingFinished(index_t row);

    EthernetOutputIntegrationSceneMappingEditor* m_editor;
    QGridLayout* m_grid;
    std::vector<SpaceChildLabel*> m_labels;
    std::vector<QLineEdit*> m_edits;
    // Per row: the text shown for the stored message and whether it is escaped.
    std::vector<std::pair<QString, bool>> m_shown;
};

class ConfigureEthernetOutputIntegrationPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureEthernetOutputIntegrationPage(HelperWidget* helper, UndoManager& undoManager, const SpaceMetaData* spaces);

    void retranslateUi() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    ZelvoSegmentedControl* viewSwitch() const { return m_switch; }
    // Why Commit waits, under the switch while it does.
    QLabel* commitNote() const { return m_commitNote; }
    QStackedWidget* views() const { return m_views; }
    EthernetOutputIntegrationDeviceEditor* deviceEditor() const { return m_deviceEditor; }
    EthernetOutputIntegrationSceneMappingEditor* sceneEditor() const { return m_sceneEditor; }
    EthernetOutputIntegrationDeviceEditorWidget* deviceWidget() const { return m_deviceWidget; }
    EthernetOutputIntegrationSceneMappingWidget* sceneWidget() const { return m_sceneWidget; }

private:
    void showCommitNote();

    ZelvoTitleLabel* m_title;
    ZelvoSegmentedControl* m_switch;
    IntegrationCommitNote* m_commitNote;
    QStackedWidget* m_views;
    EthernetOutputIntegrationDeviceEditor* m_deviceEditor;
    EthernetOutputIntegrationSceneMappingEditor* m_sceneEditor;
    EthernetOutputIntegrationDeviceEditorWidget* m_deviceWidget;
    EthernetOutputIntegrationSceneMappingWidget* m_sceneWidget;
};
