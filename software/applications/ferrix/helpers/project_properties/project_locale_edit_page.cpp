/*
 * Edits the project's date pattern and clock style in a model that belongs to the page. The two
 * controls write into that model, and the model's change signal brings the controls back in line
 * through showModel(). Entering the page loads the model from the archive, and the project itself
 * changes only when commit() pushes a command built from the model's locale. That command reads
 * and writes the project through the two accessor functions at the top.
 */
#include "helpers/project_properties/project_locale_edit_page.h"

#include <QtCore/QLocale>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "property_models/project_property_models.h"
#include "ru_dev/commands/set_property_command.h"
#include "widgets/card_styled_widget.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_header_label.h"

namespace project_locale_edit_page_detail {

using SetLocaleCommand = SetPropertyCommand<ProjectProperties, LocaleData, const LocaleData&>;

// The two orders the touch devices offer; the text is the Qt date pattern itself.
const char* const DATE_FORMATS[] = {"dd/MM/yyyy", "MM/dd/yyyy"};

// Returns by value, so a caller keeps the locale as it was when later writes change the project.
LocaleData localeOf(const ProjectProperties* properties)
{
    return properties->locale;
}

void setLocaleOf(ProjectProperties* properties, const LocaleData& locale)
{
    // Two fields are copied instead of the whole struct, so any other part of the project's locale
    // would keep its value.
    properties->locale.twelveHourClock = locale.twelveHourClock;
    properties->locale.dateFormat = locale.dateFormat;
}

// The order in which this computer's date fields (those of the program's own pages, such as
// an event's date) read a date typed in digits, as an example and in words: the project's
// format reaches only the touch devices, so a month-first project is still typed here in the
// computer's order.
QString editOrderNote()
{
    // One pass over the pattern, with one word and one example per run of equal letters:
    // "dd/MM/yyyy" gives "day, month, year" and 25/12/2027, while "M/d/yy" gives "month, day,
    // year" and 12/25/2027.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QStringList example;
    QStringList words;
    QString separator;
    QChar last;
    for (const QChar character : format) {
        const bool letter = character.isLetter();
        // The separator the field shows after its first section, as its hints write it.
        if (!letter && !example.isEmpty() && separator.isEmpty())
            separator = character;
        if (letter && character != last) {
            if (character == QLatin1Char('d')) {
                // 25 cannot be a month, so the example shows the order without doubt.
                example << QStringLiteral("25");
                words << ProjectLocaleEditPage::tr("day");
            } else if (character == QLatin1Char('M')) {
                example << QStringLiteral("12");
                words << ProjectLocaleEditPage::tr("month");
            } else if (character == QLatin1Char('y')) {
                example << QStringLiteral("2027");
                words << ProjectLocaleEditPage::tr("year");
            }
        }
        last = character;
    }
    // Reached when the pattern has nothing between its sections: "yyyyMMdd" is shown as
    // 2027/12/25.
    if (separator.isEmpty())
        separator = QStringLiteral("/");
    // Both texts go into one arg() call, which fills the places in a single pass, so a percent
    // sign in a translated word is not taken for a place.
    return ProjectLocaleEditPage::tr("This computer's date fields, such as an event's date, read dates in its own "
                                     "order: %1, as %2.")
        .arg(words.join(QStringLiteral(", ")), example.join(separator));
}

} // namespace project_locale_edit_page_detail

ProjectLocaleEditPage::ProjectLocaleEditPage(HelperWidget* helper, UndoManager& undoManager)
    : HelperPage(helper), m_undoManager(undoManager), m_localeModel(new LocalePropertyModel(this)),
      m_header(new ZelvoHeaderLabel(this)), m_dateFormatLabel(new QLabel(this)), m_dateFormat(new QComboBox(this)),
      m_editOrderNote(new QLabel(this)), m_clockLabel(new QLabel(this)), m_clock(new SwitchControl(this))
{
    using namespace project_locale_edit_page_detail;
    setObjectName(QStringLiteral("projectLocaleEditPage"));
    m_dateFormat->setObjectName(QStringLiteral("dateFormatCombo"));
    m_clock->setObjectName(QStringLiteral("twelveHourClockSwitch"));
    m_editOrderNote->setObjectName(QStringLiteral("dateEditOrderNote"));
    m_editOrderNote->setWordWrap(true);
    // Filled before the signal is connected: the first item added becomes the current one, and
    // that must not count as a choice by the user.
    for (const char* format : DATE_FORMATS)
        m_dateFormat->addItem(QLatin1String(format));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_dateFormatLabel);
    layout->addWidget(m_dateFormat);
    layout->addWidget(m_editOrderNote);
    layout->addSpacerItem(createVerticalSpacer());
    layout->addWidget(m_clockLabel);
    layout->addWidget(m_clock, 0, Qt::AlignLeft);
    layout->addStretch(1);
    setFocusProxy(m_dateFormat);
    setTabOrder(m_dateFormat, m_clock);

    // Index -1 means that nothing is selected; its text is empty and would overwrite the model's
    // pattern.
    connect(m_dateFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_localeModel->setValue(LocalePropertyModel::DateFormat, m_dateFormat->itemText(index));
    });
    connect(m_clock, &QAbstractButton::toggled, this,
            [this](bool on) { m_localeModel->setValue(LocalePropertyModel::Use12HourClock, on); });
    connect(m_localeModel, &AbstractPropertyModel::valueChanged, this, [this] { showModel(); });
    // The connection above reacts to later changes only, so the starting values are shown by hand.
    showModel();
    retranslateUi();
}

ProjectLocaleEditPage::~ProjectLocaleEditPage() = default;

void ProjectLocaleEditPage::retranslateUi()
{
    m_header->setTitle(tr("Date and time formats"));
    m_header->setSubtitle(tr("Date and time formats affect all connected touch devices."));
    m_dateFormatLabel->setText(tr("Choose the date format"));
    m_editOrderNote->setText(project_locale_edit_page_detail::editOrderNote());
    m_clockLabel->setText(tr("Use 12 hour clock?"));
    setFinishButtonText(tr("Commit"));
}

void ProjectLocaleEditPage::showModel()
{
    const LocaleData& locale = m_localeModel->locale();
    // Without the block, setChecked() would write back into the model while it is still reporting
    // a change. The former state is restored afterwards, not simply false, so a block set by a
    // caller survives.
    const bool clockBlocked = m_clock->blockSignals(true);
    m_clock->setChecked(locale.twelveHourClock);
    m_clock->blockSignals(clockBlocked);
    // A pattern the combo box does not offer selects nothing, and stays the model's.
    const bool comboBlocked = m_dateFormat->blockSignals(true);
    m_dateFormat->setCurrentIndex(m_dateFormat->findText(locale.dateFormat, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_dateFormat->blockSignals(comboBlocked);
}

void ProjectLocaleEditPage::pageEntered()
{
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
    m_localeModel->setLocale(properties ? properties->locale : LocaleData());
}

void ProjectLocaleEditPage::commit()
{
    // Takes the model's locale as it stands, including a pattern the combo box cannot show.
    m_undoManager.push(createSetLocaleCommand(m_localeModel->locale()));
}

ArchiveCommand* ProjectLocaleEditPage::createSetLocaleCommand(const LocaleData& locale)
{
    using namespace project_locale_edit_page_detail;
    // The command names the properties object by its id, so it needs no page and can be made from
    // this static method.
    return new SetLocaleCommand(ProjectProperties::OBJECT_ID, locale, &localeOf, &setLocaleOf, tr("Set Locale"));
}
