/*
 * Lets the user edit the kind and the two voltage thresholds of each controller input. Entering
 * the page fills the input widgets from the stored controller, and their edits come back as
 * signals that the page passes on as validityChanged. Values are compared and handed over in one
 * layout of three bytes per input, with thresholds in tenths of a volt. Typed and confirmed values
 * are kept apart: the typed ones decide whether there is something to commit, the confirmed ones
 * go into the undo command. A refused threshold blocks both.
 */
#include "helpers/gpio_inputs/configure_controller_gpio_helper.h"

#include <cmath>
#include <functional>
#include <utility>

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "appengine/flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "archive/typed_access.h"
#include "commands/controller_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "project/edition_constants.h"
#include "output/controller.h"
#include "widgets/negative_text.h"
#include "widgets/schedule_values/refusing_spin_box.h"
#include "widgets/zelvo_header_label.h"

namespace configure_controller_gpio_detail {

// In tenths of a volt this is 240, which still fits the one unsigned byte a threshold gets;
// anything above 25.5 would not.
constexpr double MAX_VOLTS = 24.0;

// Rounds instead of truncating: a decimal such as 2.3 has no exact double, and a product just
// below 23 would be cut to 22.
int tenths(const QDoubleSpinBox* box)
{
    return int(std::lround(box->value() * 10.0));
}

// Reads the text in the field, not the confirmed value. With 5.0 confirmed and 7.5 typed, tenths()
// still gives 50 while this gives 75. Text that hasAcceptableInput() rejects falls back to the
// confirmed value.
int shownTenths(const QDoubleSpinBox* box)
{
    if (!box->hasAcceptableInput())
        return tenths(box);
    return int(std::lround(box->valueFromText(box->cleanText()) * 10.0));
}

void setTenths(QDoubleSpinBox* box, int value)
{
    // The box stays silent while code sets it. Otherwise onLowChanged() moving the high box would
    // set off onHighChanged(), and one edit would emit valuesChanged() twice.
    const QSignalBlocker blocker(box);
    box->setValue(value / 10.0);
}

QDoubleSpinBox* voltBox(std::function<void(bool)> refused, QWidget* parent)
{
    auto* box = new RefusingDoubleSpinBox(std::move(refused), parent);
    box->setRange(0.0, MAX_VOLTS);
    box->setSingleStep(0.1);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral("V"));
    // A value counts once typed in full: "1.5" would otherwise pass through 1.0 and drag
    // the other threshold with it.
    box->setKeyboardTracking(false);
    return box;
}

// Input 1 is read from bytes 3, 4 and 5. The casts matter because char may be signed: the byte for
// 24.0 V, 240, then reads as -16 until it is cast. The array must reach to the input's third byte,
// as nothing is checked here.
GpioInputConfig configAt(const QByteArray& bytes, int index)
{
    GpioInputConfig config;
    config.type = uint8_t(bytes[index * 3]);
    config.lowThreshold = uint8_t(bytes[index * 3 + 1]);
    config.highThreshold = uint8_t(bytes[index * 3 + 2]);
    return config;
}

} // namespace configure_controller_gpio_detail

// --- ConfigureGpioInputWidget ---------------------------------------------------------------

ConfigureGpioInputWidget::ConfigureGpioInputWidget(int index, const FlavourDefinition& flavour, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_flavour(flavour)
    , m_name(new QLabel(this))
    , m_kind(new QComboBox(this))
    , m_lowLabel(new QLabel(this))
    , m_low(configure_controller_gpio_detail::voltBox([this](bool refused) { setRefused(m_low, refused); }, this))
    , m_highLabel(new QLabel(this))
    , m_high(configure_controller_gpio_detail::voltBox([this](bool refused) { setRefused(m_high, refused); }, this))
    , m_refusal(new QLabel(this))
{
    setObjectName(QStringLiteral("configureGpioInputWidget%1").arg(index));
    m_name->setTextFormat(Qt::PlainText);
    for (int kind = GpioInputConfig::Analog; kind <= GpioInputConfig::ContactClosure; ++kind)
        m_kind->addItem(QString(), kind);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_name, 0, 0, 1, 5);
    grid->addWidget(m_kind, 1, 0);
    grid->addWidget(m_lowLabel, 1, 1);
    grid->addWidget(m_low, 1, 2);
    grid->addWidget(m_highLabel, 1, 3);
    grid->addWidget(m_high, 1, 4);
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    // isRefused() reads this hidden state, so the note must start out hidden explicitly; otherwise
    // it would appear with its parent and count as a refusal.
    m_refusal->hide();
    useNegativeColour(m_refusal);
    grid->addWidget(m_refusal, 2, 1, 1, 5);
    grid->setColumnStretch(5, 1);
    setFocusProxy(m_kind);
    connect(m_low, &QDoubleSpinBox::valueChanged, this, &ConfigureGpioInputWidget::onLowChanged);
    connect(m_high, &QDoubleSpinBox::valueChanged, this, &ConfigureGpioInputWidget::onHighChanged);
    // Connected after the kinds were added, so that filling the box, which selects its first
    // entry, does not run onKindChanged() during construction.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ConfigureGpioInputWidget::onKindChanged);
    // The boxes' own textChanged waits for the value, as keyboard tracking is off; their
    // lines tell of each key.
    for (QDoubleSpinBox* box : {m_low, m_high}) {
        if (auto* line = box->findChild<QLineEdit*>())
            connect(line, &QLineEdit::textChanged, this, &ConfigureGpioInputWidget::textTyped);
    }
    retranslateUi();
}

int ConfigureGpioInputWidget::kind() const
{
    return m_kind->currentData().toInt();
}

int ConfigureGpioInputWidget::low() const
{
    return configure_controller_gpio_detail::tenths(m_low);
}

int ConfigureGpioInputWidget::high() const
{
    return configure_controller_gpio_detail::tenths(m_high);
}

int ConfigureGpioInputWidget::shownLow() const
{
    return configure_controller_gpio_detail::shownTenths(m_low);
}

int ConfigureGpioInputWidget::shownHigh() const
{
    return configure_controller_gpio_detail::shownTenths(m_high);
}

void ConfigureGpioInputWidget::setKind(int kind)
{
    {
        const QSignalBlocker blocker(m_kind);
        // findData() gives -1 for a kind that is not in the list; the box then has no selection
        // and kind() reads 0.
        m_kind->setCurrentIndex(m_kind->findData(kind));
    }
    // With its signals blocked the box does not run onKindChanged(), so the thresholds have to be
    // shown or hidden from here.
    updateThresholdVisibility();
}

void ConfigureGpioInputWidget::setLow(int tenths)
{
    configure_controller_gpio_detail::setTenths(m_low, tenths);
}

void ConfigureGpioInputWidget::setHigh(int tenths)
{
    configure_controller_gpio_detail::setTenths(m_high, tenths);
}

void ConfigureGpioInputWidget::onLowChanged()
{
    configure_controller_gpio_detail::setTenths(m_high, std::max(high(), low()));
    emit valuesChanged();
}

// The mirror case: with low at 5.0, taking high down to 3.0 gives min(50, 30), so low follows to
// 3.0.
void ConfigureGpioInputWidget::onHighChanged()
{
    configure_controller_gpio_detail::setTenths(m_low, std::min(low(), high()));
    emit valuesChanged();
}

void ConfigureGpioInputWidget::onKindChanged()
{
    updateThresholdVisibility();
    emit valuesChanged();
}

void ConfigureGpioInputWidget::updateThresholdVisibility()
{
    const bool thresholds = kind() != GpioInputConfig::ContactClosure;
    // Hiding leaves the numbers in the boxes, so low() and high() still report them and they are
    // stored along with a contact closure.
    for (QWidget* widget : {static_cast<QWidget*>(m_lowLabel), static_cast<QWidget*>(m_low),
                            static_cast<QWidget*>(m_highLabel), static_cast<QWidget*>(m_high)})
        widget->setVisible(thresholds);
    // Thresholds no longer shown have nothing left to refuse.
    if (!thresholds)
        setRefused(nullptr, false);
}

bool ConfigureGpioInputWidget::isRefused() const
{
    // isHidden() tells of the label's own state, so the answer also holds while the page is off
    // screen, when isVisible() would be false.
    return !m_refusal->isHidden();
}

// One refusal state serves both boxes, and a report of false from either clears it. The field is
// noted before the early return: if low is refused and then high, the focus will go to high,
// although refusalChanged() is emitted only once.
void ConfigureGpioInputWidget::setRefused(QDoubleSpinBox* field, bool refused)
{
    if (refused)
        m_refused = field;
    if (refused == isRefused())
        return;
    m_refusal->setHidden(!refused);
    emit refusalChanged();
}

void ConfigureGpioInputWidget::focusRefusedField()
{
    // m_refused still points to the last refused box after the refusal is cleared, so isRefused()
    // has to be asked too.
    if (isRefused() && m_refused)
        m_refused->setFocus(Qt::OtherFocusReason);
}

void ConfigureGpioInputWidget::retranslateUi()
{
    const GpioProperties* gpio = m_flavour.gpioProperties();
    // Without GPIO properties the names count from 1: index 0 becomes "Input 1".
    m_name->setText(gpio ? gpio->inputLabel(m_index) : tr("Input %1").arg(m_index + 1));
    // setItemText() takes a row, not the item's data. This works because the kinds were added in
    // order starting from 0, so row and kind are the same number.
    m_kind->setItemText(GpioInputConfig::Analog, tr("Analog"));
    m_kind->setItemText(GpioInputConfig::Digital, tr("Digital"));
    m_kind->setItemText(GpioInputConfig::ContactClosure, tr("Contact Closure"));
    m_lowLabel->setText(tr("Low"));
    m_highLabel->setText(tr("High"));
    // The limits are read from the box, so the sentence follows the range and decimals set in
    // voltBox().
    m_refusal->setText(tr("Type a threshold from %1 to %2.")
                           .arg(m_low->textFromValue(m_low->minimum()) + m_low->suffix(),
                                m_low->textFromValue(m_low->maximum()) + m_low->suffix()));
}

void ConfigureGpioInputWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// --- ConfigureGpioInputsPage ----------------------------------------------------------------

ConfigureGpioInputsPage::ConfigureGpioInputsPage(HelperWidget* helper, const HelperContext<>& context)
    : HelperPage(helper), m_editing(context.editing()), m_title(new ZelvoTitleLabel(this))
{
    setObjectName(QStringLiteral("configureGpioInputsPage"));
    m_title->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    for (int index = 0; index < INPUT_COUNT; ++index) {
        if (index > 0)
            layout->addSpacing(16);
        m_inputs[std::size_t(index)] = new ConfigureGpioInputWidget(index, context.flavour(), this);
        layout->addWidget(m_inputs[std::size_t(index)]);
        // Three signals lead to the same notice because validity depends on confirmed values,
        // typed text and refusals alike.
        connect(m_inputs[std::size_t(index)], &ConfigureGpioInputWidget::valuesChanged, this,
                &HelperPage::validityChanged);
        connect(m_inputs[std::size_t(index)], &ConfigureGpioInputWidget::textTyped, this,
                &HelperPage::validityChanged);
        connect(m_inputs[std::size_t(index)], &ConfigureGpioInputWidget::refusalChanged, this,
                &HelperPage::validityChanged);
    }
    layout->addStretch();
    // Focus goes from the page to the first input and on to its kind box, which is that widget's
    // own proxy.
    setFocusProxy(m_inputs[0]);
}

QByteArray ConfigureGpioInputsPage::inputBytes() const
{
    return bytes(false);
}

QByteArray ConfigureGpioInputsPage::shownBytes() const
{
    return bytes(true);
}

// Must keep the byte order of storedBytes(), since isValid() compares the two arrays. A digital
// input with 1.5 V and 3.0 V becomes 1, 15, 30.
QByteArray ConfigureGpioInputsPage::bytes(bool asShown) const
{
    QByteArray bytes;
    for (const ConfigureGpioInputWidget* input : m_inputs) {
        bytes.append(char(input->kind()));
        bytes.append(char(asShown ? input->shownLow() : input->low()));
        bytes.append(char(asShown ? input->shownHigh() : input->high()));
    }
    return bytes;
}

// Without a controller a default GpioInputConfig takes its place, so there are always six bytes
// and pageEntered() can index them unchecked.
QByteArray ConfigureGpioInputsPage::storedBytes()
{
    QByteArray bytes;
    const auto controller = Archive::get<Controller>(Archive::ObjectId(0));
    for (int index = 0; index < INPUT_COUNT; ++index) {
        const GpioInputConfig config = controller ? controller->gpioInputConfig(index) : GpioInputConfig();
        bytes.append(char(config.type));
        bytes.append(char(config.lowThreshold));
        bytes.append(char(config.highThreshold));
    }
    return bytes;
}

void ConfigureGpioInputsPage::pageEntered()
{
    // The setters keep the boxes silent, so loading does not adjust one threshold to the other's
    // old value, and the page has to give its own notice at the end.
    const QByteArray stored = storedBytes();
    for (int index = 0; index < INPUT_COUNT; ++index) {
        ConfigureGpioInputWidget* input = m_inputs[std::size_t(index)];
        input->setKind(uint8_t(stored[index * 3]));
        input->setLow(uint8_t(stored[index * 3 + 1]));
        input->setHigh(uint8_t(stored[index * 3 + 2]));
    }
    emit validityChanged();
}

ConfigureGpioInputWidget* ConfigureGpioInputsPage::refusedInput() const
{
    for (ConfigureGpioInputWidget* input : m_inputs) {
        if (input->isRefused())
            return input;
    }
    return nullptr;
}

// The stored values are read afresh on each call, so changing 1.5 V to 2.0 V and back again counts
// as no change.
bool ConfigureGpioInputsPage::isValid() const
{
    // A threshold put back keeps Commit off until it is typed again: committed, the value
    // the field went back to would be stored in place of the one the user meant. A number
    // typed and not yet confirmed is a change: the click on Commit confirms it.
    return !refusedInput() && shownBytes() != storedBytes();
}

QString ConfigureGpioInputsPage::invalidReason() const
{
    // The refusal comes first: isValid() is false then as well, and the general text would hide
    // the real cause.
    if (const ConfigureGpioInputWidget* refused = refusedInput())
        return refused->refusalLabel()->text();
    return isValid() ? QString() : tr("Nothing to commit yet: change an input first.");
}

bool ConfigureGpioInputsPage::pageLeft(HelperLeaveReason reason)
{
    if (reason != HelperLeaveReason::Finish)
        return true;
    // Taking the typed values in may have put one back: the page stays, its field focused.
    if (ConfigureGpioInputWidget* refused = refusedInput()) {
        refused->focusRefusedField();
        return false;
    }
    using configure_controller_gpio_detail::configAt;
    // Takes the confirmed values, not shownBytes(). The result of the push becomes the answer, so
    // a push that gives false also keeps the page from being left.
    const QByteArray bytes = inputBytes();
    return m_editing.undoManager()->push(
        new ConfigureGpioInputPortsCommand(configAt(bytes, 0), configAt(bytes, 1), m_editing));
}

void ConfigureGpioInputsPage::retranslateUi()
{
    m_title->setText(tr("Configure the inputs of the %1").arg(QString(EditionConstants::controllerProductName)));
    setFinishButtonText(tr("Commit"));
    for (ConfigureGpioInputWidget* input : m_inputs)
        input->retranslateUi();
}

// --- ConfigureControllerGpioHelper ----------------------------------------------------------

ConfigureControllerGpioHelper::ConfigureControllerGpioHelper(const HelperContext<>& context, QWidget* parent)
    : HelperWidget(parent), m_page(new ConfigureGpioInputsPage(this, context))
{
    setObjectName(QStringLiteral("configureControllerGpioHelper"));
    m_page->setButtonMask(HelperNavigation::Finish | HelperNavigation::Cancel);
    addPage(0, m_page);
}

bool ConfigureControllerGpioHelper::initialise()
{
    // Relies on the constructor having added the page under id 0.
    showPage(0);
    return true;
}

void ConfigureControllerGpioHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(tr("Configure %1 inputs").arg(QString(EditionConstants::controllerProductName)));
}
