#pragma once

// A widget base that re-applies its translated texts on polish and on every language
// change, together with the translation entries it owns (combo adapters and the like).

#include <memory>
#include <vector>

#include <QEvent>

namespace Ui {
// The form of a widget that has no designer form.
struct NoForm
{
};
} // namespace Ui

// One owned translation entry of a translatable widget.
class TranslationEntry
{
public:
    virtual ~TranslationEntry() = default;
    virtual void retranslate() = 0;
};

template <class Base, class Form = Ui::NoForm>
class TranslatableWidget : public Base
{
public:
    using Base::Base;

    // Re-applies translated texts; nothing by default.
    virtual void retranslateUi() {}

    void addTranslationEntry(TranslationEntry* entry) { m_entries.emplace_back(entry); }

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

    Form ui;

private:
    std::vector<std::unique_ptr<TranslationEntry>> m_entries;
};
