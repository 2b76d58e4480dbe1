#pragma once

#include <initializer_list>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "korvel_widgets/input/length_spin_box.h"

#include "appengine/style/zelvo_style.h"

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

// Bounds the position editors by the canvas, whose size the models report; before a
// project's canvas is known the size is null, which bounds nothing. No edit is emitted.
inline void setCanvasRanges(LengthSpinBox* x, LengthSpinBox* y, const QVariant& canvasSize)
{
    const QSize size = canvasSize.toSize();
    if (!size.isValid())
        return;
    for (auto [editor, extent] : {std::pair{x, size.width()}, std::pair{y, size.height()}}) {
        const QSignalBlocker blocker(editor);
        editor->setRange(0, extent);
    }
}

} // namespace PropertyPageLayout
