#pragma once

#include <functional>
#include <memory>

#include <QComboBox>
#include <QSignalBlocker>

#include "core/month.h"
#include "korvel_widgets/widgets/translatable_widget.h"

// Fills a combo box with the values of an enumeration, each item carrying its value as
// data, and sets the item texts again from the text function on every language change.
template <class Enum>
class EnumCombo : public EnumComboBase
{
public:
    EnumCombo(QComboBox* combo, std::function<QString(Enum)> text) : m_combo(combo), m_text(std::move(text)) {}

    void retranslate() override
    {
        const QSignalBlocker blocker(m_combo);
        for (int i = 0; i < m_combo->count(); ++i)
            m_combo->setItemText(i, m_text(m_combo->itemData(i).template value<Enum>()));
    }

private:
    QComboBox* m_combo;
    std::function<QString(Enum)> m_text;
};

// The twelve months, January first.
std::unique_ptr<EnumCombo<Korvel::Month>> makeEnumCombo(QComboBox* combo, std::function<QString(Korvel::Month)> text);
