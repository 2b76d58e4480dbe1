#pragma once

#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

// The line edit of a spin box, which the box keeps to itself.
inline QLineEdit* lineEditOf(const QAbstractSpinBox* box)
{
    return box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The line edit that holds a field's typed text: the field itself, or a spin box's own; null
// for any other widget.
inline QLineEdit* typedTextOf(QObject* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
        return lineEditOf(box);
    return nullptr;
}

// The field of `within` that has the focus and holds text typed since it last showed a value
// (its line edit, as typedTextOf): what Escape there gives up. Null when the focus is
// elsewhere or nothing was typed.
inline QLineEdit* typedField(const QWidget* within)
{
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* edit = focus && within->isAncestorOf(focus) ? typedTextOf(focus) : nullptr;
    return edit && edit->isModified() ? edit : nullptr;
}
