/*
 * Lets a user enter a whole number or a percent level in an overlay dialog, and shows the numbers
 * and levels a transform definition assigns to scenes and tags. The dialogs share a base that
 * checks the field, holds back Ok while the entry is unusable and passes the result of value() to
 * done(). Levels are fractions except in the field and on the card, where they appear as percent.
 * The proxies answer ValueRole from a shared definition and leave other roles to the source model;
 * the delegates read that role for the card's second text.
 */
#include "helpers/configure_interactions/number_level_input.h"
#include "helpers/configure_interactions/interaction_transform_widget_support.h"

#include <cmath>
#include <optional>

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "interactions/interaction_transform_definition.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/zelvo_header_label.h"

namespace number_level_input_detail {

// The object id of a row; INVALID_OBJECT for an index that is not valid.
Archive::ObjectId rowObjectId(const QModelIndex& index, int role)
{
    if (!index.isValid())
        return Archive::INVALID_OBJECT;
    bool ok = false;
    // toUInt() gives 0 when it fails, so ok is what tells a row without a usable id from one whose
    // id is 0.
    const uint id = index.data(role).toUInt(&ok);
    return ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT;
}

// Role 258 changed everywhere: a definition's assignment may be shown by several rows.
void announceValues(QAbstractItemModel& model, int role)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // An empty model has no last cell, and index(rows - 1, columns - 1) would be invalid. With 3
    // rows and 1 column the signal spans (0, 0) to (2, 0).
    if (rows > 0 && columns > 0)
        emit model.dataChanged(model.index(0, 0), model.index(rows - 1, columns - 1), {role});
}

} // namespace number_level_input_detail

using namespace interaction_transform_widget_support;
using namespace number_level_input_detail;

// --- Dialogs -----------------------------------------------------------------------------------

ValueInputDialog::ValueInputDialog(QAbstractSpinBox* spinBox, QWidget* host)
    : TranslatableWidget<ZelvoOverlayDialog, Ui::NoForm>(host)
    , m_header(new ZelvoHeaderLabel(frame()))
    , m_field(spinBox)
    , m_refusal(new QLabel(frame()))
    , m_check(nullptr)
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, frame()))
{
    // The derived constructors create the field without a parent; from here on the frame owns and
    // deletes it.
    m_field->setParent(frame());
    m_refusal->setObjectName(QStringLiteral("valueRefusal"));
    // A number below the range, or a digit refused past it, would leave Ok to take the number
    // behind the field: Ok waits, and says why. An empty field needs no words: Ok asks for a
    // number by the focus.
    m_check = new SpinBoxRefusal(m_field, m_refusal, [this] { return rangeText(); }, [this] {
        // The text decides, not the value: a spin box still holds a number behind an empty field.
        const bool empty = fieldText().trimmed().isEmpty();
        if (empty)
            m_refusal->hide();
        // An empty field yields no reason, so Ok stays enabled and a click reaches accept(), which
        // moves the focus to the field. With a reason, Ok is disabled and carries it as its tool
        // tip.
        const QString why = empty ? QString() : m_check->reason();
        QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(why.isEmpty());
        ok->setToolTip(why);
    });
    auto* layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    layout->addWidget(m_field);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    setTabOrder(m_field, m_buttons);
    // The proxy is also how the derived classes reach the field, since m_field is private: their
    // constructors and rangeText() cast focusProxy() back to the spin box type they passed in. A
    // different proxy would make those casts invalid.
    setFocusProxy(m_field);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ValueInputDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ValueInputDialog::reject);
}

void ValueInputDialog::setSubtitle(const QString& subtitle)
{
    m_header->setSubtitle(subtitle);
}

void ValueInputDialog::accept()
{
    // The test is repeated here because accept() can also be called without the button, and then
    // the button's disabled state stops nothing.
    if (fieldText().trimmed().isEmpty() || !m_check->reason().isEmpty()) {
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // value() commits the text to the spin box, so it runs after the checks, which need the text
    // as it was typed.
    done(value());
}

// QAbstractSpinBox has no cleanText(), so both concrete types are tried. A field of another type
// would read as empty, and accept() would keep the dialog open.
QString ValueInputDialog::fieldText() const
{
    if (const auto* number = qobject_cast<const QSpinBox*>(m_field))
        return number->cleanText();
    if (const auto* level = qobject_cast<const QDoubleSpinBox*>(m_field))
        return level->cleanText();
    return QString();
}

void ValueInputDialog::placeCursor(InputCursorMode mode)
{
    // The spin box's own lineEdit() is protected, so the editor is looked up among its children.
    QLineEdit* edit = m_field->findChild<QLineEdit*>();
    if (!edit)
        return;
    // Zero fits fields without a prefix; neither dialog sets one.
    const int prefixLength = 0;
    // The cursor goes before a suffix such as "%": the user types on into the number.
    QString suffix;
    if (const auto* number = qobject_cast<const QSpinBox*>(m_field))
        suffix = number->suffix();
    else if (const auto* level = qobject_cast<const QDoubleSpinBox*>(m_field))
        suffix = level->suffix();
    // For "50.00%" the text has 6 characters and the suffix 1, so End puts the cursor at 5, right
    // after the last digit.
    const int numberEnd = int(edit->text().size() - suffix.size());
    switch (mode) {
    // A spin box leaves prefix and suffix out of selectAll(), so typing replaces the number and
    // keeps the "%".
    case InputCursorMode::SelectAll: m_field->selectAll(); break;
    case InputCursorMode::Start: edit->setCursorPosition(prefixLength); break;
    case InputCursorMode::End: edit->setCursorPosition(numberEnd); break;
    }
}

NumberInputDialog::NumberInputDialog(QWidget* host) : ValueInputDialog(new SpinBox, host)
{
    // The base constructor has already made the field the focus proxy, and it is the SpinBox
    // created in the initializer, so the cast holds.
    m_spinBox = static_cast<SpinBox*>(focusProxy());
    setObjectName(QStringLiteral("numberInputDialog"));
    m_spinBox->setObjectName(QStringLiteral("numberInputField"));
}

void NumberInputDialog::SpinBox::clear()
{
    // The value is reset first because setValue() writes text into the field; the other way round
    // the field would show the minimum instead of staying empty.
    setValue(minimum());
    QSpinBox::clear();
}

void NumberInputDialog::setRange(int minimum, int maximum)
{
    // Call this before setValue(): a spin box moves a value outside its range to the nearest end.
    // With Qt's default range of 0 to 99, setValue(150) would leave 99, and a later range up to
    // 200 would not bring 150 back.
    m_spinBox->setRange(minimum, maximum);
}

void NumberInputDialog::setValue(int value, InputCursorMode mode)
{
    m_spinBox->setValue(value);
    placeCursor(mode);
}

void NumberInputDialog::clear()
{
    m_spinBox->clear();
}

void NumberInputDialog::retranslateUi()
{
    m_header->setTitle(tr("Enter a number"));
}

QString NumberInputDialog::rangeText() const
{
    // Asked only once the dialog is made, but the field is its own from the start.
    const auto* field = static_cast<const QSpinBox*>(focusProxy());
    return tr("Type a number from %1 to %2.").arg(field->minimum()).arg(field->maximum());
}

QVariant NumberInputDialog::value() const
{
    // Typed text may not have reached the value yet; this commits it before the read.
    m_spinBox->interpretText();
    // The cast to uint keeps a number unchanged only from 0 up, so the minimum given to setRange()
    // should not be negative.
    return QVariant::fromValue(uint(m_spinBox->value()));
}

FractionInputDialog::PercentSpinBox::PercentSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setRange(0, 100);
    setDecimals(2);
    setSuffix(QStringLiteral("%"));
}

void FractionInputDialog::PercentSpinBox::clear()
{
    // As in the whole number field, the reset comes before the clearing, or its text would fill
    // the field again.
    setValue(minimum());
    QDoubleSpinBox::clear();
}

FractionInputDialog::FractionInputDialog(QWidget* host) : ValueInputDialog(new PercentSpinBox, host)
{
    m_spinBox = static_cast<PercentSpinBox*>(focusProxy());
    setObjectName(QStringLiteral("fractionInputDialog"));
    m_spinBox->setObjectName(QStringLiteral("fractionInputField"));
}

void FractionInputDialog::setValue(double level, InputCursorMode mode)
{
    // The field rounds to two decimals and clamps to 0 to 100: 0.33333 becomes 33.33 and comes
    // back from value() as 0.3333, while 1.2 becomes 100 and comes back as 1.
    m_spinBox->setValue(level * 100.0);
    placeCursor(mode);
}

void FractionInputDialog::clear()
{
    m_spinBox->clear();
}

void FractionInputDialog::retranslateUi()
{
    m_header->setTitle(tr("Enter a level"));
}

QString FractionInputDialog::rangeText() const
{
    // Read through the focus proxy because m_spinBox is not set until the base constructor has
    // finished.
    const auto* field = static_cast<const QDoubleSpinBox*>(focusProxy());
    return tr("Type a level from %1 to %2 percent.").arg(field->minimum()).arg(field->maximum());
}

QVariant FractionInputDialog::value() const
{
    m_spinBox->interpretText();
    return QVariant(m_spinBox->value() / 100.0);
}

// --- Proxies -----------------------------------------------------------------------------------

void SceneNumberProxyModel::setDefinition(std::shared_ptr<SceneNumberTransformDefinition> definition)
{
    // A new definition can change the value of every row, so views are told to read the whole
    // model again.
    beginResetModel();
    m_definition = std::move(definition);
    endResetModel();
}

QVariant SceneNumberProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != ValueRole)
        return QIdentityProxyModel::data(index, role);
    if (!m_definition)
        return QVariant();
    const Archive::ObjectId id = rowObjectId(index, SCENE_ID_ROLE);
    if (id == Archive::INVALID_OBJECT)
        return QVariant();
    // An assigned 0 is a valid variant and stays distinct from no assignment, which is an invalid
    // one.
    const std::optional<int32_t> number = m_definition->numberFor(id);
    return number ? QVariant(int(*number)) : QVariant();
}

Qt::ItemFlags SceneNumberProxyModel::flags(const QModelIndex& index) const
{
    // Views open no in-place editor; values are written by calling setData() with ValueRole.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

bool SceneNumberProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without a definition, a ValueRole write also goes to the source model, whose answer is
    // returned.
    if (role != ValueRole || !m_definition)
        return QIdentityProxyModel::setData(index, value, role);
    const Archive::ObjectId id = rowObjectId(index, SCENE_ID_ROLE);
    std::optional<int32_t> wanted;
    // An invalid variant leaves wanted empty, which means removal. A valid one is read as
    // unsigned, the form NumberInputDialog::value() gives.
    if (value.isValid())
        wanted = int32_t(value.toUInt());
    const std::optional<int32_t> current =
        id == Archive::INVALID_OBJECT ? std::nullopt : m_definition->numberFor(id);
    // Nothing to change, which includes removing an absent number: the definition stays untouched
    // and announceValues() is not called.
    if (wanted == current)
        return QIdentityProxyModel::setData(index, value, role);
    if (wanted)
        m_definition->setNumber(id, *wanted);
    else
        m_definition->numbers.erase(id);
    // The definition is changed behind the source model's back, so the source emits nothing and
    // the proxy has to send dataChanged itself.
    announceValues(*this, ValueRole);
    return true;
}

void TagFractionProxyModel::setDefinition(std::shared_ptr<TagFractionTransformDefinition> definition)
{
    beginResetModel();
    m_definition = std::move(definition);
    endResetModel();
}

QVariant TagFractionProxyModel::data(const QModelIndex& index, int role) const
{
    if (role != ValueRole)
        return QIdentityProxyModel::data(index, role);
    if (!m_definition)
        return QVariant();
    const Archive::ObjectId id = rowObjectId(index, TAG_ID_ROLE);
    if (id == Archive::INVALID_OBJECT)
        return QVariant();
    const std::optional<double> level = m_definition->fractionFor(id);
    return level ? QVariant(*level) : QVariant();
}

Qt::ItemFlags TagFractionProxyModel::flags(const QModelIndex& index) const
{
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

bool TagFractionProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != ValueRole || !m_definition)
        return QIdentityProxyModel::setData(index, value, role);
    const Archive::ObjectId id = rowObjectId(index, TAG_ID_ROLE);
    std::optional<double> wanted;
    // Expected as a fraction, as FractionInputDialog::value() returns it, not as percent.
    if (value.isValid())
        wanted = value.toDouble();
    const std::optional<double> current =
        id == Archive::INVALID_OBJECT ? std::nullopt : m_definition->fractionFor(id);
    // Two NaN levels count as different, as != says.
    const bool same = bool(wanted) == bool(current) && (!wanted || !(*wanted != *current));
    // Writing 0.5 over 0.5 or removing an absent level ends here; 0.5 over no level, or over 0.4,
    // goes on to be stored.
    if (same)
        return QIdentityProxyModel::setData(index, value, role);
    if (wanted)
        m_definition->setFraction(id, *wanted);
    else
        m_definition->removeFraction(id);
    announceValues(*this, ValueRole);
    return true;
}

// --- Delegates ---------------------------------------------------------------------------------

SceneNumberItemDelegate::SceneNumberItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::TwoLineRow;
    card.flags |= CardStyle::DetailedText;
}

void SceneNumberItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const QVariant number = index.data(SceneNumberProxyModel::ValueRole);
    // Validity is tested rather than the number, so an assigned 0 shows as "0" and not as
    // "Unassigned".
    row.subtitle = number.isValid() ? QString::number(number.toInt()) : tr("Unassigned");
}

TagFractionItemDelegate::TagFractionItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    card.kind = CardStyle::TwoLineRow;
    card.flags |= CardStyle::DetailedText;
}

void TagFractionItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    const QVariant level = index.data(TagFractionProxyModel::ValueRole);
    // Two decimals match the input field: 0.256 shows as "25.60%".
    row.subtitle = level.isValid() ? QStringLiteral("%1%").arg(level.toDouble() * 100.0, 0, 'f', 2) : tr("Unassigned");
}
