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
// numbers of its range and announces only those, so a number below the range (a port of 0, a
// quantity of 0) or an emptied box would stand in the field while the number it had stays
// behind it, and Commit or Add would go on with that number without a word. While the text is
// no number of the range the label says which are, and the owner hears of each change, so
// that Commit can wait; Return leaves the typed text standing rather than putting the old
// number back unseen. Left, the box puts its number back, as a spin box does, and the label
// goes with it. A key the box refuses outright (a digit that would take the number past the
// top of the range) leaves no trace in the field, and Commit would go on with a number the
// user did not type: the box counts as refused then too, until its text changes again or it
// is left with the number it shows. On a page that scrolls, the label is scrolled into view as it comes,
// so that it is not said below the fold. Box is any spin box, whole or decimal.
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
            connect(line, &QLineEdit::textChanged, this, &SpinBoxRefusal::takeBackKey);
            connect(line, &QLineEdit::inputRejected, this, [this] {
                m_keyRefused = true;
                update();
            });
        }
        connect(box, &QAbstractSpinBox::editingFinished, this, &SpinBoxRefusal::takeBackKey);
        box->installEventFilter(this);
    }

    // Empty while the box shows a number it takes, and took the last key typed.
    QString reason() const { return m_box->hasAcceptableInput() && !m_keyRefused ? QString() : m_text(); }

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
        if (watched == m_box && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !reason().isEmpty())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void takeBackKey()
    {
        m_keyRefused = false;
        update();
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
    bool m_keyRefused = false;
};
