#pragma once

#include <memory>
#include <vector>

#include <QEvent>

namespace Ui {
// The form type of widgets built in code rather than from a designer form.
struct NoForm
{
};
} // namespace Ui

// An object that sets translated texts on a widget it serves (for example the items of
// an enumeration combo box), run again whenever the language may have changed.
class EnumComboBase
{
public:
    virtual ~EnumComboBase() = default;
    virtual void retranslate() = 0;
};

// A widget base that re-applies its translated texts when it is polished and on every
// language change: first its own (retranslateUi), then those of its entries, all with
// its signals blocked so that refilling texts is never taken for a user's choice.
template <class Base, class Form = Ui::NoForm>
class TranslatableWidget : public Base
{
public:
    using Base::Base;

    virtual void retranslateUi() {}

    // Takes ownership of an entry.
    void addTranslationEntry(std::unique_ptr<EnumComboBase> entry) { m_entries.push_back(std::move(entry)); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
            const bool wasBlocked = this->blockSignals(true);
            retranslateUi();
            for (const auto& entry : m_entries)
                entry->retranslate();
            this->blockSignals(wasBlocked);
        }
        return Base::event(event);
    }

private:
    std::vector<std::unique_ptr<EnumComboBase>> m_entries;
};
