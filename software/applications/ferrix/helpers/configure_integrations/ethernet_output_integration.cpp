/*
 * Edits where the Ethernet output sends to (address, port, transport) and the message bytes of
 * each scene. An edit in a widget goes to its editor, which only pushes a command; when the stored
 * settings change, the editor's transponder sets off a reload, and the editor notifies its widget
 * of what differs. A change made elsewhere thus reaches the fields by the same path as a typed
 * one. The page puts both widgets behind a two-part switch and derives the state of Commit from
 * its undo manager, from messages typed but not yet taken, and from the port box's refusal.
 */
#include "helpers/configure_integrations/ethernet_output_integration.h"

#include <algorithm>
#include <tuple>

#include <QtCore/QStringDecoder>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>

#include "appengine/plan/space_meta_data.h"
#include "appengine/style/zelvo_style.h"
#include "archive/archive_access.h"
#include "archive/object_transponder.h"
#include "archive/typed_access.h"
#include "helpers/configure_integrations/configure_integrations_helper.h"
#include "helpers/configure_integrations/integration_commit_note.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "naming/object_names.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "ru_dev/commands/set_property_command.h"
#include "scenes/scene.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace ethernet_output_integration_detail {

using Settings = EthernetOutputIntegrationSettings;
using TransportKind = Settings::TransportProtocol;

// Callers have to name Value: the getter and setter come as captureless lambdas, from which it
// cannot be deduced, and which convert to these function pointers only once the type is known.
template <class Value>
bool pushSetting(UndoManager& undoManager, const Value& value, Value (*getter)(const Settings*),
                 void (*setter)(Settings*, const Value&), const QString& text)
{
    return undoManager.push(new SetPropertyCommand<Settings, Value>(
        Settings::OBJECT_ID, value, getter, setter, text, &SetPropertyCommand<Settings, Value>::classArray, true, -1));
}

// The caller owns the result. Each editor keeps one of its own in m_transponder, so one editor can
// go without cutting off the other.
Archive::ObjectTransponder* settingsTransponder()
{
    return new Archive::ObjectTransponder(Archive::arrayOf<Settings>(), Settings::OBJECT_ID);
}

} // namespace ethernet_output_integration_detail

using namespace ethernet_output_integration_detail;

// --- EthernetOutputIntegrationDeviceEditor ---------------------------------------------------

EthernetOutputIntegrationDeviceEditor::EthernetOutputIntegrationDeviceEditor(UndoManager& undoManager, QObject* parent)
    : AbstractPropertyModel(parent), m_undoManager(undoManager), m_transponder(settingsTransponder())
{
    connect(m_transponder.get(), &Archive::ObjectTransponder::objectChanged, this,
            &EthernetOutputIntegrationDeviceEditor::reload);
    reload();
}

EthernetOutputIntegrationDeviceEditor::~EthernetOutputIntegrationDeviceEditor() = default;

// Notifies just the fields that differ, so a changed port does not disturb an address being typed.
// When no settings are found, the last known values stay.
void EthernetOutputIntegrationDeviceEditor::reload()
{
    const auto settings = Archive::get<Settings>(Settings::OBJECT_ID);
    if (!settings)
        return;
    // The member is updated before the notification, so a listener that calls value() reads the
    // new address. The port and transport may still be the old ones at that moment.
    if (settings->address != m_address) {
        m_address = settings->address;
        notifyValueChanged(Address);
    }
    if (settings->port != m_port) {
        m_port = settings->port;
        notifyValueChanged(Port);
    }
    if (settings->transportProtocol != m_transport) {
        m_transport = settings->transportProtocol;
        notifyValueChanged(Transport);
    }
}

QVariant EthernetOutputIntegrationDeviceEditor::value(int propertyId) const
{
    switch (propertyId) {
    case Address:
        return QVariant::fromValue(m_address);
    case Port:
        return QVariant::fromValue(m_port);
    case Transport:
        // Passed as an int, the same type as the item data of the transport box.
        return QVariant::fromValue(int(m_transport));
    default:
        return QVariant();
    }
}

// Leaves the members alone: they change when the transponder reports the stored settings and
// reload takes them over. The result is that of the push, or false for an unknown id.
bool EthernetOutputIntegrationDeviceEditor::setValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Address:
        return pushSetting<uint32_t>(
            m_undoManager, value.toUInt(), [](const Settings* s) { return s->address; },
            [](Settings* s, const uint32_t& v) { s->address = v; }, tr("Set Ethernet Output Device Address"));
    case Port:
        // The cast keeps the low 16 bits, so 65537 would turn into 1. The port box stays clear of
        // this with its range of 1 to 65535.
        return pushSetting<uint16_t>(
            m_undoManager, uint16_t(value.toUInt()), [](const Settings* s) { return s->port; },
            [](Settings* s, const uint16_t& v) { s->port = v; }, tr("Set Ethernet Output Device Port"));
    case Transport:
        // The int has to be the number of a TransportProtocol value; the transport box passes the
        // item data it was filled with.
        return pushSetting<TransportKind>(
            m_undoManager, TransportKind(value.toInt()), [](const Settings* s) { return s->transportProtocol; },
            [](Settings* s, const TransportKind& v) { s->transportProtocol = v; },
            tr("Set Ethernet Output Transport Protocol"));
    default:
        return false;
    }
}

QList<int> EthernetOutputIntegrationDeviceEditor::propertyIds() const
{
    return {Address, Port, Transport};
}

// --- EthernetOutputIntegrationSceneMappingEditor ---------------------------------------------

EthernetOutputIntegrationSceneMappingEditor::EthernetOutputIntegrationSceneMappingEditor(UndoManager& undoManager,
                                                                                       const SpaceMetaData* spaces,
                                                                                       QObject* parent)
    : QObject(parent), m_undoManager(undoManager), m_spaces(spaces), m_transponder(settingsTransponder())
{
    connect(m_transponder.get(), &Archive::ObjectTransponder::objectChanged, this,
            &EthernetOutputIntegrationSceneMappingEditor::reloadMessages);
    // The rows come first because reloadMessages walks them. Nobody is connected to what it emits
    // here; the widget fetches its first messages through message() while it builds its rows.
    rebuildScenes();
    reloadMessages();
}

EthernetOutputIntegrationSceneMappingEditor::~EthernetOutputIntegrationSceneMappingEditor() = default;

// Row numbers are positions in m_sceneIds, so once this has run, a widget showing the old rows has
// to be rebuilt before its row numbers mean the same scenes again.
void EthernetOutputIntegrationSceneMappingEditor::rebuildScenes()
{
    m_sceneIds.clear();
    // A negative count turned into size_t would ask for an enormous block, hence the lower bound
    // of 0.
    m_sceneIds.reserve(size_t(std::max(0, Archive::objectCount(Scene::ARRAY_ID))));
    std::vector<std::tuple<int, uint32_t, Archive::ObjectId>> keyed;
    const SpaceMetaData* spaces = m_spaces;
    for (auto it = Archive::iterate<Scene>(); it.advance();) {
        const Archive::ObjectId id = it.current().objectId();
        // Tuples compare from left to right: space depth, then scene number, then object id. Scene
        // 9 at depth 1 comes before scene 2 at depth 2, and scenes equal in both still get a fixed
        // order from their ids. Without space data each depth is 0 and the number decides.
        keyed.emplace_back(spaces ? spaces->depth(it->location.spaceId) : 0, uint32_t(it->userId.number()), id);
    }
    std::sort(keyed.begin(), keyed.end());
    for (const auto& entry : keyed)
        m_sceneIds.push_back(std::get<2>(entry));
}

void EthernetOutputIntegrationSceneMappingEditor::reloadMessages()
{
    // The former settings are kept for the comparison, and m_settings is replaced before the loop,
    // so message() and the slots of messageChanged read the new state.
    const auto previous = m_settings;
    m_settings = Archive::get<Settings>(Settings::OBJECT_ID);
    for (index_t row = 0; row < rowCount(); ++row) {
        const QByteArray now = message(row);
        // Without former settings each row is announced, even an empty one. Otherwise the bytes
        // decide: a new port also brings control here, but then no row differs and nothing is
        // emitted.
        if (!previous || previous->message(uint32_t(m_sceneIds[size_t(row)])) != now)
            emit messageChanged(row, now);
    }
}

// An empty array stands for a row out of range or missing settings as well as for an empty
// message; the caller cannot tell them apart.
QByteArray EthernetOutputIntegrationSceneMappingEditor::message(index_t row) const
{
    if (row < 0 || row >= rowCount() || !m_settings)
        return QByteArray();
    return m_settings->message(uint32_t(m_sceneIds[size_t(row)]));
}

Archive::ObjectId EthernetOutputIntegrationSceneMappingEditor::sceneId(index_t row) const
{
    return row >= 0 && row < rowCount() ? m_sceneIds[size_t(row)] : Archive::ObjectId(-1);
}

// The scene is looked up on each call rather than remembered, so a scene moved to another space
// gives its present one. The result is -1 when the scene is not found.
Archive::ObjectId EthernetOutputIntegrationSceneMappingEditor::spaceOf(index_t row) const
{
    const auto scene = Archive::get<Scene>(sceneId(row));
    return scene ? Archive::ObjectId(scene->location.spaceId) : Archive::ObjectId(-1);
}

QColor EthernetOutputIntegrationSceneMappingEditor::spaceColour(index_t row) const
{
    // m_spaces may be null. The row then has an invalid colour here and no ancestor colours below.
    if (row < 0 || row >= rowCount() || !m_spaces)
        return QColor();
    return m_spaces->colour(spaceOf(row));
}

std::vector<QColor> EthernetOutputIntegrationSceneMappingEditor::ancestorColours(index_t row) const
{
    if (row < 0 || row >= rowCount() || !m_spaces)
        return {};
    return m_spaces->parentColours(spaceOf(row));
}

// Takes bytes rather than text, so the encoding is settled by the caller. The field learns of the
// stored message through messageChanged, not from the result, which only tells whether the push
// succeeded.
bool EthernetOutputIntegrationSceneMappingEditor::setMessage(index_t row, const QByteArray& bytes)
{
    if (row < 0 || row >= rowCount())
        return false;
    return m_undoManager.push(new SetEthernetOutputIntegrationMessageCommand(uint32_t(sceneId(row)), bytes));
}

// --- EthernetOutputIntegrationDeviceEditorWidget ---------------------------------------------

EthernetOutputIntegrationDeviceEditorWidget::EthernetOutputIntegrationDeviceEditorWidget(
    EthernetOutputIntegrationDeviceEditor* editor, QWidget* parent)
    : AbstractPropertyWidget(parent),
      m_addressLabel(new QLabel(this)),
      m_address(new IPAddressEdit(this)),
      m_portLabel(new QLabel(this)),
      m_port(new QSpinBox(this)),
      m_portRefusal(new QLabel(this)),
      m_transportLabel(new QLabel(this)),
      m_transport(new QComboBox(this))
{
    setObjectName(QStringLiteral("ethernetOutputDeviceWidget"));
    m_address->setObjectName(QStringLiteral("deviceAddressEdit"));
    m_port->setObjectName(QStringLiteral("devicePortBox"));
    m_transport->setObjectName(QStringLiteral("transportBox"));
    // The range has to be set before the model is attached at the end: a QSpinBox starts with 0 to
    // 99, and a stored port of 7000 would be clamped to 99.
    m_port->setRange(1, 65535);
    m_portRefusal->setObjectName(QStringLiteral("devicePortRefusal"));
    m_portCheck = new SpinBoxRefusal(
        m_port, m_portRefusal,
        [this] { return tr("The device's port is a number from %1 to %2.").arg(m_port->minimum()).arg(m_port->maximum()); },
        [this] { emit portRefusalChanged(); });
    // Protocol names, the same in every language.
    m_transport->addItem(QStringLiteral("UDP"), int(TransportKind::Udp));
    m_transport->addItem(QStringLiteral("TCP"), int(TransportKind::Tcp));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const int gap = int(Korvel::dpiScaled(10));
    layout->addWidget(m_addressLabel);
    layout->addWidget(m_address);
    layout->addSpacing(gap);
    layout->addWidget(m_portLabel);
    layout->addWidget(m_port);
    layout->addWidget(m_portRefusal);
    layout->addSpacing(gap);
    layout->addWidget(m_transportLabel);
    layout->addWidget(m_transport);
    layout->addStretch();
    setFocusProxy(m_address);
    setTabOrder(m_address, m_port);
    setTabOrder(m_port, m_transport);

    using Editor = EthernetOutputIntegrationDeviceEditor;
    // Each typed octet is taken at once (the commands merge), so the page judges the address
    // the field shows rather than the one it showed when the focus came.
    const auto takeAddress = [this] { setValue(Editor::Address, QVariant::fromValue(m_address->address())); };
    connect(m_address, &IPAddressEdit::addressEdited, this, takeAddress);
    connect(m_address, &QLineEdit::editingFinished, this, takeAddress);
    connect(m_port, &QSpinBox::valueChanged, this, [this](int port) { setValue(Editor::Port, port); });
    // The item's data is sent, not its index, so the entries can be reordered without changing
    // what gets stored.
    connect(m_transport, &QComboBox::currentIndexChanged, this,
            [this](int index) { setValue(Editor::Transport, m_transport->itemData(index)); });
    retranslate();
    setPropertyModel(editor);
}

void EthernetOutputIntegrationDeviceEditorWidget::retranslate()
{
    m_addressLabel->setText(tr("What is the device's IP address?"));
    m_portLabel->setText(tr("What is the device's port?"));
    m_transportLabel->setText(tr("What is the transport protocol?"));
    // The refusal text is made with tr() and has to be made again in the new language. The
    // constructor must therefore create m_portCheck before it calls this.
    m_portCheck->update();
}

QString EthernetOutputIntegrationDeviceEditorWidget::portReason() const
{
    return m_portCheck->reason();
}

void EthernetOutputIntegrationDeviceEditorWidget::updateEditor(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case EthernetOutputIntegrationDeviceEditor::Address: {
        // The address just typed comes back as it is: showing it again would reset the
        // field's cursor and its own undo history under the user's fingers.
        if (m_address->address() == value.toUInt())
            break;
        // Blocked so that an address coming from the model cannot return through takeAddress as a
        // new command.
        const QSignalBlocker blocker(m_address);
        m_address->setAddress(value.toUInt());
        break;
    }
    case EthernetOutputIntegrationDeviceEditor::Port:
        updateSpinBox(m_port, value);
        break;
    case EthernetOutputIntegrationDeviceEditor::Transport:
        updateComboBox(m_transport, value);
        break;
    default:
        break;
    }
}

// --- SpaceChildLabel -------------------------------------------------------------------------

SpaceChildLabel::SpaceChildLabel(QWidget* parent) : CardLabel(parent)
{
    cardStyle().kind = CardStyle::Row;
    cardStyle().flags |= CardStyle::LeftColourTag;
    updateGeometry();
}

void SpaceChildLabel::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void SpaceChildLabel::setAncestorColours(const std::vector<QColor>& colours)
{
    if (colours == m_bars)
        return;
    m_bars = colours;
    update();
}

// Each ancestor takes 8 pixels from the card's left side. With two ancestors the card starts 16
// pixels further right, and paintEvent fills x 4 to 7 and 12 to 15, which leaves a gap of 4 before
// each bar. The widths in both methods have to match. The base class goes first, so the shift is
// added to whatever it sets.
void SpaceChildLabel::fillCardStyle(CardStyle& card) const
{
    CardLabel::fillCardStyle(card);
    card.rect.setLeft(card.rect.left() + 8.0 * double(m_bars.size()));
    card.leftBrush = QBrush(m_colour);
}

void SpaceChildLabel::paintEvent(QPaintEvent* event)
{
    CardLabel::paintEvent(event);
    // Painted after the base class, so the card cannot cover the bars. The first colour in the
    // list is the outermost bar.
    QPainter painter(this);
    for (size_t i = 0; i < m_bars.size(); ++i)
        painter.fillRect(QRect(int(8 * i + 4), 0, 4, height()), m_bars[i]);
}

// --- Message text ----------------------------------------------------------------------------

bool EthernetOutputMessageText::isUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error. Otherwise the decoder would hold the
    // incomplete bytes for a next call and report none.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call operator returns a proxy, and the decoding runs when that is converted to
    // a QString. Without this variable hasError would be asked before anything was decoded.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Valid UTF-8 is shown unchanged, with a single backslash left single. One invalid byte switches
// the whole message to the escaped form: bytes 41 FF 5C become A\xFF\\. The text alone does not
// tell which form it has, so the caller has to remember that for bytes().
QString EthernetOutputMessageText::display(const QByteArray& bytes)
{
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Byte by byte: the longest valid UTF-8 sequence at each place, else one escaped byte.
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = uchar(bytes[i]);
        // The lead byte gives the length of the sequence: 110xxxxx starts two bytes, 1110xxxx
        // three, 11110xxx four. C3 shifted right by 5 is 6, so two. A continuation byte such as
        // 82, or FF, starts nothing and gives 0.
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        // The lead byte only promises a length, so the bytes themselves are checked too. E2 82 at
        // the end of a message promises three bytes but has two, and comes out as \xE2\x82; C0 80
        // is long enough but not valid, and comes out as \xC0\x80.
        if (length > 1 && i + length <= bytes.size() && isUtf8(bytes.mid(i, length))) {
            text += QString::fromUtf8(bytes.mid(i, length));
            i += length;
            continue;
        }
        // Doubled so that a backslash in the message cannot be read back as the start of an
        // escape.
        if (byte == '\\')
            text += QLatin1String("\\\\");
        else if (length == 1)
            text += QChar(byte);
        else
            text += QLatin1String("\\x") + QString::number(uint(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        ++i;
    }
    return text;
}

// The flag has to say how the text was shown. Typed into a plain field, \x41 is stored as four
// characters; in an escaped one it is the single byte 41.
QByteArray EthernetOutputMessageText::bytes(const QString& text, bool escaped)
{
    if (!escaped)
        return text.toUtf8();
    QByteArray result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('\\')) {
                result += '\\';
                i += 2;
                continue;
            }
            bool ok = false;
            // At most two characters are read as hexadecimal, and the length test below insists on
            // both: \x4 at the end of the text parses as 4 but stays three literal characters. An
            // unknown escape such as \q, or a lone backslash at the end, is kept as typed too.
            const uint value = text.mid(i + 2, 2).toUInt(&ok, 16);
            if (text[i + 1] == QLatin1Char('x') && ok && i + 4 <= text.size()) {
                result += char(value);
                i += 4;
                continue;
            }
        }
        result += QString(text[i]).toUtf8();
        ++i;
    }
    return result;
}

// --- EthernetOutputIntegrationSceneMappingWidget ---------------------------------------------

EthernetOutputIntegrationSceneMappingWidget::EthernetOutputIntegrationSceneMappingWidget(
    EthernetOutputIntegrationSceneMappingEditor* editor, QWidget* parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ethernetOutputSceneMappingWidget"));
    auto* scroll = new SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    auto* content = new QWidget(scroll);
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 1);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(editor, &EthernetOutputIntegrationSceneMappingEditor::messageChanged, this,
            &EthernetOutputIntegrationSceneMappingWidget::showMessage);
    rebuild();
}

// Builds the rows from the editor's scene list as it stands; it does not refresh that list. The
// old fields are deleted at once, so this must not be called from a signal of one of them.
void EthernetOutputIntegrationSceneMappingWidget::rebuild()
{
    // takeAt removes the item from the layout and hands it over without deleting it or its widget,
    // so both are deleted here.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_labels.clear();
    m_edits.clear();
    // Sized before the loop because showMessage writes to the entry of its row.
    m_shown.assign(size_t(m_editor->rowCount()), {});
    QWidget* content = m_grid->parentWidget();
    for (index_t row = 0; row < m_editor->rowCount(); ++row) {
        auto* label = new SpaceChildLabel(content);
        label->setColour(m_editor->spaceColour(row));
        label->setAncestorColours(m_editor->ancestorColours(row));
        auto* edit = new QLineEdit(content);
        edit->setObjectName(QStringLiteral("sceneMessage%1").arg(row));
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(edit, row, 1);
        // A grid keeps its stretch factors when items are taken out. After a rebuild with 3 rows,
        // row 3 has the stretch of the empty last row; with 5 scenes it now holds a field and has
        // to be set back to 0.
        m_grid->setRowStretch(row, 0);
        m_labels.push_back(label);
        m_edits.push_back(edit);
        // Comes after the push to m_edits, since showMessage finds the field through messageEdit.
        showMessage(row, m_editor->message(row));
        // The row number is fixed at connection time. That holds because the fields are made anew
        // in each rebuild.
        connect(edit, &QLineEdit::editingFinished, this, [this, row] { onEditingFinished(row); });
        connect(edit, &QLineEdit::textEdited, this, &EthernetOutputIntegrationSceneMappingWidget::messageTyped);
    }
    // The empty row below the last scene takes the spare height, which keeps the fields together
    // at the top.
    m_grid->setRowStretch(m_editor->rowCount(), 1);
    retranslate();
}

void EthernetOutputIntegrationSceneMappingWidget::retranslate()
{
    for (index_t row = 0; row < index_t(m_labels.size()); ++row)
        m_labels[size_t(row)]->setText(ObjectNames::sceneName(m_editor->sceneId(row)));
}

// Null for a row without a field. showMessage and onEditingFinished depend on this to ignore rows
// the widget has not built.
QLineEdit* EthernetOutputIntegrationSceneMappingWidget::messageEdit(index_t row) const
{
    return row >= 0 && row < index_t(m_edits.size()) ? m_edits[size_t(row)] : nullptr;
}

SpaceChildLabel* EthernetOutputIntegrationSceneMappingWidget::sceneLabel(index_t row) const
{
    return row >= 0 && row < index_t(m_labels.size()) ? m_labels[size_t(row)] : nullptr;
}

// Measured against the text last shown, so a message typed and then typed back does not count as a
// change.
bool EthernetOutputIntegrationSceneMappingWidget::hasTypedMessage() const
{
    for (size_t row = 0; row < m_edits.size(); ++row) {
        if (m_edits[row]->text() != m_shown[row].first)
            return true;
    }
    return false;
}

// Replaces whatever the field holds, even text not yet taken. The text and its form are recorded
// in m_shown, against which later edits are measured.
void EthernetOutputIntegrationSceneMappingWidget::showMessage(index_t row, const QByteArray& message)
{
    QLineEdit* edit = messageEdit(row);
    if (!edit)
        return;
    const QString text = EthernetOutputMessageText::display(message);
    m_shown[size_t(row)] = {text, !EthernetOutputMessageText::isUtf8(message)};
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

void EthernetOutputIntegrationSceneMappingWidget::onEditingFinished(index_t row)
{
    QLineEdit* edit = messageEdit(row);
    if (!edit)
        return;
    // Both names refer into m_shown, and setMessage can rewrite that entry by way of showMessage.
    // They must not be used after that call.
    const auto& [shown, escaped] = m_shown[size_t(row)];
    // An untouched message keeps its stored bytes, whatever they are.
    if (edit->text() == shown)
        return;
    // The typed text is read in the form the message was shown in, so escapes count only in a
    // field that displayed them.
    m_editor->setMessage(row, EthernetOutputMessageText::bytes(edit->text(), escaped));
}

void EthernetOutputIntegrationSceneMappingWidget::keyPressEvent(QKeyEvent* event)
{
    // Return in a message field is not the helper's Finish (the field has taken its message
    // by then). Every other key goes on: Escape is still the helper's Cancel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// --- ConfigureEthernetOutputIntegrationPage --------------------------------------------------

ConfigureEthernetOutputIntegrationPage::ConfigureEthernetOutputIntegrationPage(HelperWidget* helper,
                                                                               UndoManager& undoManager,
                                                                               const SpaceMetaData* spaces)
    : HelperPage(std::make_unique<HelperUndoManager>(undoManager), helper),
      m_title(new ZelvoTitleLabel(this)),
      m_switch(new ZelvoSegmentedControl(this)),
      m_commitNote(new IntegrationCommitNote(QStringLiteral("ethernetOutputCommitNote"), this)),
      m_views(new QStackedWidget(this)),
      m_deviceEditor(new EthernetOutputIntegrationDeviceEditor(undoManager, this)),
      m_sceneEditor(new EthernetOutputIntegrationSceneMappingEditor(undoManager, spaces, this)),
      m_deviceWidget(new EthernetOutputIntegrationDeviceEditorWidget(m_deviceEditor, m_views)),
      m_sceneWidget(new EthernetOutputIntegrationSceneMappingWidget(m_sceneEditor, m_views))
{
    setObjectName(QStringLiteral("configureEthernetOutputIntegrationPage"));
    // Segments and stacked views are paired by index alone: 0 is the scene mapping, 1 the device.
    // The order of the views here, the texts in retranslateUi and the choice in pageEntered have
    // to agree.
    m_switch->addSegment(QString());
    m_switch->addSegment(QString());
    m_views->addWidget(m_sceneWidget);
    m_views->addWidget(m_deviceWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_switch, 0, Qt::AlignHCenter);
    layout->addWidget(m_commitNote);
    layout->addWidget(m_views, 1);
    setFocusProxy(m_deviceWidget);
    connect(m_switch, &SegmentedControl::currentIndexChanged, m_views, &QStackedWidget::setCurrentIndex);
    // The stack's index moves on push, undo and redo, which is when the canUndo() in isValid can
    // change.
    connect(this->undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperPage::validityChanged);
    connect(m_sceneWidget, &EthernetOutputIntegrationSceneMappingWidget::messageTyped, this,
            &HelperPage::validityChanged);
    connect(m_deviceWidget, &EthernetOutputIntegrationDeviceEditorWidget::portRefusalChanged, this,
            &HelperPage::validityChanged);
    // The note hangs on the signal, so each cause that emits validityChanged also refreshes it.
    // showCommitNote must not emit it in turn, or the two would call each other without end.
    connect(this, &HelperPage::validityChanged, this, &ConfigureEthernetOutputIntegrationPage::showCommitNote);
    retranslateUi();
}

QString ConfigureEthernetOutputIntegrationPage::invalidReason() const
{
    // The port shown is not the one Commit would keep.
    if (const QString port = m_deviceWidget->portReason(); !port.isEmpty())
        return port;
    // The port has passed by now, so isValid can fail here only because nothing was changed or
    // typed.
    if (isValid())
        return QString();
    // An address of 0 counts as a device not configured yet, as it does in pageEntered, so the
    // user is pointed to that view.
    if (m_deviceEditor->value(EthernetOutputIntegrationDeviceEditor::Address).toUInt() == 0)
        return tr("Nothing to commit yet. The device is not configured: give its IP address under "
                  "Device configuration.");
    return tr("Nothing to commit yet: change a scene's message or the device configuration first.");
}

void ConfigureEthernetOutputIntegrationPage::showCommitNote()
{
    // The port refused is said under its box, where the user typed it; the note under the
    // title says only why Commit waits otherwise.
    m_commitNote->showReason(m_deviceWidget->portReason().isEmpty() ? invalidReason() : QString());
}

void ConfigureEthernetOutputIntegrationPage::retranslateUi()
{
    m_title->setText(tr("Configure the Ethernet Output integration"));
    m_switch->setSegmentText(0, tr("Scene mapping"));
    m_switch->setSegmentText(1, tr("Device configuration"));
    m_sceneWidget->retranslate();
    m_deviceWidget->retranslate();
    showCommitNote();
}

bool ConfigureEthernetOutputIntegrationPage::isValid() const
{
    // A message typed and not yet taken is a change: the click on Commit takes it.
    return (undoManager()->canUndo() || m_sceneWidget->hasTypedMessage()) && m_deviceWidget->portReason().isEmpty();
}

void ConfigureEthernetOutputIntegrationPage::pageEntered()
{
    // Without a device address the page opens on the device configuration, otherwise on the scene
    // mapping.
    m_switch->setCurrentIndex(m_deviceEditor->value(EthernetOutputIntegrationDeviceEditor::Address).toUInt() == 0 ? 1 : 0);
    // The new rows show the stored messages, so text left untaken from an earlier visit is gone
    // before the validity is announced.
    m_sceneWidget->rebuild();
    emit validityChanged();
}

bool ConfigureEthernetOutputIntegrationPage::pageLeft(HelperLeaveReason reason)
{
    return leaveProtocolPage(*this, reason);
}
