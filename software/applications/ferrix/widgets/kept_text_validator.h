#pragma once

#include <QtCore/QPointer>
#include <QtGui/QValidator>

// The validator of a field that keeps whatever is typed into it: text the field's own
// validator refuses outright counts as not yet acceptable instead, so that the key stays in
// the field, where its refusal can be said, rather than vanishing and leaving the keys beside
// it joined into another value ("70000" read as 7000). What the field takes is what its own
// validator takes.
class KeptTextValidator : public QValidator
{
public:
    KeptTextValidator(const QValidator* own, QObject* parent) : QValidator(parent), m_own(own) {}

    State validate(QString& input, int& position) const override
    {
        if (!m_own)
            return Acceptable;
        const State state = m_own->validate(input, position);
        return state == Invalid ? Intermediate : state;
    }

    void fixup(QString& input) const override
    {
        if (m_own)
            m_own->fixup(input);
    }

private:
    QPointer<const QValidator> m_own;
};
