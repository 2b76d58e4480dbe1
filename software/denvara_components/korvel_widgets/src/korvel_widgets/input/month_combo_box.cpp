/*
 * Fills a combo box with the twelve months, each item carrying its Korvel::Month as data, so that
 * reading and selecting go by that data and not by the translated text. A change of the current
 * item leaves as monthSelected, except through setMonth, which blocks the combo's signals.
 */
#include "korvel_widgets/input/month_combo_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "core/calendar_texts.h"
#include "korvel_widgets/input/enum_combo.h"

std::unique_ptr<EnumCombo<Korvel::Month>> makeEnumCombo(QComboBox* combo, std::function<QString(Korvel::Month)> text)
{
    for (int month = Korvel::January; month <= Korvel::December; ++month) {
        const auto value = static_cast<Korvel::Month>(month);
        combo->addItem(text(value), QVariant::fromValue(value));
    }
    // Moved only now, since the loop above still calls it.
    return std::make_unique<EnumCombo<Korvel::Month>>(combo, std::move(text));
}

MonthComboBox::MonthComboBox(QWidget* parent) : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_combo(new QComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { emit monthSelected(month()); });
    addTranslationEntry(makeEnumCombo(m_combo, [](Korvel::Month month) { return monthNames(month); }));
    m_combo->setCurrentIndex(0);
}

Korvel::Month MonthComboBox::month() const
{
    if (m_combo->currentIndex() < 0)
        return Korvel::NoMonth;
    return m_combo->currentData().value<Korvel::Month>();
}

void MonthComboBox::setMonth(Korvel::Month month)
{
    const QSignalBlocker blocker(m_combo);
    // findData() gives -1 for a month without an item, which deselects, and month() then returns
    // NoMonth.
    m_combo->setCurrentIndex(m_combo->findData(QVariant::fromValue(month)));
}
