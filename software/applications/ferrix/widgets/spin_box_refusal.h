#pragma once

#include <functional>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolTip>

#include "widgets/kept_text_validator.h"
#include "widgets/negative_text.h"
#include "widgets/typed_field.h"

// Why a field shows other than what was typed there, said in a tip under it, for a field with
// no line of its own to say it on. The widget the focus goes to hides every tip as it takes
// the focus: a field left by Tab or a click, the moment its typing is refused, lost the tip at
// once. It is said again once the focus has moved within the window, while `stillMeant()`
// holds (the field shows what the tip speaks of) and no other tip came meanwhile.
inline void sayUnderField(QWidget* field, const QString& text, std::function<bool()> stillMeant)
{
    const auto say = [field, text] {
        if (field->isVisible())
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field);
    };
    say();
    QTimer::singleShot(0, field, [field, text, say, stillMeant = std::move(stillMeant)] {
        if (field->isActiveWindow() && stillMeant() && (!QToolTip::isVisible() || QToolTip::text() == text))
            say();
    });
}

// What a number box cannot take, said under it as it is typed: a spin box takes only the
// numbers of its range and announces only those, so a number outside the range (a port of 0,
// a port of 70000, a quantity of 0) or an emptied box would stand for the number it had, and
// Commit or Add would go on with that number without a word. Every key typed stays in the
// field, a digit that takes the number past the top of the range too (a spin box drops it,
// joining the keys beside it into another number); while the text is no number of the range
// the label says which are, and the owner hears of each change, so that Commit can wait.
// Return leaves the typed text standing, and so does leaving the box: the text stays as typed
// with the label under it until it is typed right or the box is given a number. On a page
// that scrolls, the label is scrolled into view as it comes, so that it is not said below the
// fold. Box is any spin box, whole or decimal.
class SpinBoxRefusal : public QObject
{
public:
    // `text` is what the label says; `changed` is called whenever the refusal may have come
    // or gone.
    SpinBoxRefusal(QAbstractSpinBox* box, QLabel* label, std::function<QString()> text, std::function<void()> changed)
        : QObject(box), m_box(box), m_label(label), m_text(std::move(text)), m_changed(std::move(changed))
    {
        m_label->setWordWrap(true);
        m_label->hide();
        useNegativeColour(m_label);
        if (auto* line = lineEditOf(box)) {
            line->setValidator(new KeptTextValidator(line->validator(), this));
            connect(line, &QLineEdit::textChanged, this, &SpinBoxRefusal::update);
        }
        connect(box, &QAbstractSpinBox::editingFinished, this, &SpinBoxRefusal::update);
        box->installEventFilter(this);
    }

    // Empty while the box shows a number it takes.
    QString reason() const { return m_box->hasAcceptableInput() ? QString() : m_text(); }

    // The label as the box stands, in the current language.
    void update()
    {
        const QString why = reason();
        m_label->setText(why);
        if (why.isEmpty())
            m_label->hide();
        else
            showLabel();
        if (m_changed)
            m_changed();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A box being destroyed is a spin box no more (its focus goes as it goes), and cannot
        // be asked what it takes.
        if (watched != m_box || !qobject_cast<QAbstractSpinBox*>(watched))
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !reason().isEmpty())
                return true;
        }
        if (event->type() == QEvent::FocusOut && !m_leaving && !reason().isEmpty())
            return leaveKeepingText(event);
        return QObject::eventFilter(watched, event);
    }

private:
    // A spin box left with text it cannot take puts its number back in the field: the box
    // is left as it leaves, then shows the text typed again.
    bool leaveKeepingText(QEvent* event)
    {
        QLineEdit* line = lineEditOf(m_box);
        if (!line)
            return false;
        const QString typed = line->text();
        m_leaving = true;
        QCoreApplication::sendEvent(m_box, event);
        m_leaving = false;
        if (line->text() != typed)
            line->setText(typed);
        update();
        return true;
    }

    void showLabel()
    {
        if (m_label->isVisible())
            return;
        m_label->show();
        // Once the layouts up to the scroll area have made room for it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                for (QWidget* up = m_label->parentWidget(); up; up = up->parentWidget()) {
                    auto* area = qobject_cast<QScrollArea*>(up);
                    if (!area)
                        continue;
                    // Down to it, and sideways only as far as its start: a label wider than the
                    // view reads from its left.
                    if (m_label->isVisible() && area->widget() && area->widget()->isAncestorOf(m_label)) {
                        const QPoint at = m_label->mapTo(area->widget(), QPoint(0, m_label->height() / 2));
                        area->ensureVisible(at.x(), at.y(), 0, (m_label->height() + 1) / 2);
                    }
                    return;
                }
            },
            Qt::QueuedConnection);
    }

    QAbstractSpinBox* m_box;
    QLabel* m_label;
    std::function<QString()> m_text;
    std::function<void()> m_changed;
    bool m_leaving = false;
};
