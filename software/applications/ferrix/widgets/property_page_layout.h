#pragma once

#include <initializer_list>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"

#include "appengine/style/zelvo_style.h"
#include "widgets/negative_text.h"
#include "widgets/typed_field.h"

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

// Under the editors of a section: why one of them shows other than what was typed there.
// Hidden until then; it stays while the focus moves on, which a tip would not.
inline QLabel* refusalLabel(QWidget* parent, QGridLayout* layout)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->hide();
    useNegativeColour(label);
    layout->addWidget(label, layout->rowCount(), 1);
    return label;
}

// What a page says when a box put typed text back (out of its range, or emptied): the range
// and the number the box keeps, as the box shows them; or, in a box showing the differing
// values of several objects, that each keeps its own. The caption names the box.
inline QString rangeRefusal(const QAbstractSpinBox* box, const QString& caption)
{
    const auto* mixed = dynamic_cast<const MixedValuesShown*>(box);
    const bool eachOwn = mixed && mixed->showsMixedValues();
    QString lowest;
    QString highest;
    QString held;
    if (const auto* number = qobject_cast<const QSpinBox*>(box)) {
        // An angle box shows the angle it holds as -179 to 180; a box showing values that
        // differ has put its unit aside.
        const auto* delta = qobject_cast<const DeltaSpinBox*>(box);
        const QString unit = delta ? delta->unit() : number->suffix();
        const int shown = qobject_cast<const RotationSpinBox*>(box) ? RotationSpinBox::normaliseAngle(number->value())
                                                                    : number->value();
        lowest = QString::number(number->minimum()) + unit;
        highest = QString::number(number->maximum()) + unit;
        held = QString::number(shown) + unit;
    } else if (const auto* length = qobject_cast<const QDoubleSpinBox*>(box)) {
        lowest = length->textFromValue(length->minimum()) + length->suffix();
        highest = length->textFromValue(length->maximum()) + length->suffix();
        held = length->textFromValue(length->value()) + length->suffix();
    }
    if (eachOwn)
        return QCoreApplication::translate("PropertyPageLayout", "%1 is from %2 to %3: each keeps its own.")
            .arg(caption, lowest, highest);
    return QCoreApplication::translate("PropertyPageLayout", "%1 is from %2 to %3: it stays %4.")
        .arg(caption, lowest, highest, held);
}

inline QString rangeRefusal(const QAbstractSpinBox* box, const QLabel* caption)
{
    return rangeRefusal(box, caption->text());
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
