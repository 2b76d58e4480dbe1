/*
 * Shows one check box per flag, in ascending order of flag value, and keeps their combined state
 * in m_flags, which each toggle updates and announces.
 */
#include "widgets/schedule_values/flag_check_boxes.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>

FlagCheckBoxes::FlagCheckBoxes(const std::map<uint64_t, QString>& flags, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [flag, text] : flags) {
        auto* box = new QCheckBox(text, this);
        m_boxes.emplace(flag, box);
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) {
            if (on)
                m_flags |= flag;
            else
                m_flags &= ~flag;
            emit flagsChanged(m_flags);
        });
    }
    layout->addStretch(1);
}

void FlagCheckBoxes::setFlags(uint64_t flags)
{
    if (flags == m_flags)
        return;
    // Stored before the boxes change, so every toggle reports the final value. Going from 1 to 6
    // with boxes 1, 2 and 4 emits 6 three times; bits without a box are kept.
    m_flags = flags;
    for (const auto& [flag, box] : m_boxes)
        box->setChecked((flags & flag) != 0);
}

void FlagCheckBoxes::setFlagText(uint64_t flag, const QString& text)
{
    if (QCheckBox* found = box(flag))
        found->setText(text);
}

QCheckBox* FlagCheckBoxes::box(uint64_t flag) const
{
    const auto it = m_boxes.find(flag);
    return it == m_boxes.end() ? nullptr : it->second;
}
