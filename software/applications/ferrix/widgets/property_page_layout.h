#pragma once

#include <initializer_list>
#include <utility>

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "widgets/style/zelvo_style.h"

// The grid every properties page lays its rows out on: captions right-aligned in the first
// column, editors stretching in the second, section headings over both.
namespace PropertyPageLayout {

inline QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(ZelvoStyle::subtitleFont());
    return label;
}

inline QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

inline QGridLayout* grid(QWidget* owner = nullptr)
{
    auto* layout = owner ? new QGridLayout(owner) : new QGridLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(1, 1);
    return layout;
}

inline void addRow(QGridLayout* layout, int row, QLabel* label, QWidget* editor)
{
    layout->addWidget(label, row, 0);
    layout->addWidget(editor, row, 1);
    label->setBuddy(editor);
}

// A heading over both columns, then one row per caption and editor.
inline void addRows(QGridLayout* layout, QLabel* title, std::initializer_list<std::pair<QLabel*, QWidget*>> rows)
{
    layout->addWidget(title, 0, 0, 1, 2);
    int row = 1;
    for (const auto& [label, editor] : rows)
        addRow(layout, row++, label, editor);
}

} // namespace PropertyPageLayout
