#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "widgets/typed_field.h"

// What a properties page says under its sections when an editor shows other than what was
// typed there (a box that put typed text back, a position stopped at an outline). A line
// stays while the focus moves on, which a tip would not, and goes when its editor is typed
// in again or the page shows other objects.
class PropertyRefusals
{
public:
    // The objects the page shows, told by the value that names them (their number): what
    // was said of other ones goes.
    void showing(const QVariant& shown)
    {
        if (shown == m_refusedFor)
            return;
        for (QLabel* label : m_labels)
            label->hide();
    }

    // Says `text` on `label` (one of the page's refusal lines) of the objects named `shown`.
    void refuse(QLabel* label, const QString& text, const QVariant& shown)
    {
        label->setText(text);
        label->show();
        m_refusedFor = shown;
        if (std::find(m_labels.begin(), m_labels.end(), label) == m_labels.end())
            m_labels.push_back(label);
    }

    // Typing in `editor` again takes back what `label` says.
    void takenBackByTyping(QLineEdit* editor, QLabel* label)
    {
        if (std::find(m_labels.begin(), m_labels.end(), label) == m_labels.end())
            m_labels.push_back(label);
        QObject::connect(editor, &QLineEdit::textEdited, label, &QWidget::hide);
    }
    void takenBackByTyping(QAbstractSpinBox* box, QLabel* label)
    {
        if (auto* line = lineEditOf(box))
            takenBackByTyping(line, label);
    }

    // Of X (0) and Y (1): the position typed, until the page shows where the objects went.
    void typedCoordinate(int axis, double value) { m_typedCoordinate[axis] = value; }
    // Whether the page now shows the objects elsewhere than typed on that axis: a move past
    // an outline stops on it. Objects that differ there after the move (`shown` invalid) did
    // not all take the position typed. Asked once for each typed position.
    bool stoppedShort(int axis, const QVariant& shown)
    {
        const std::optional<double> typed = std::exchange(m_typedCoordinate[axis], std::nullopt);
        // Half a millimetre either way is the rounding of the shown unit.
        return typed && (!shown.isValid() || std::abs(shown.toDouble() - *typed) >= 0.5);
    }

private:
    std::vector<QLabel*> m_labels;
    // The objects the page showed when it last refused a value.
    QVariant m_refusedFor;
    std::optional<double> m_typedCoordinate[2];
};
