#pragma once

#include <type_traits>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/property/abstract_property_widget.h"
#include "widgets/typed_field.h"

// The base of every page of the properties panel, over the page's widget base (QWidget,
// a translatable widget, or a translatable property widget bound to one property model).
// It adds the two ordered action lists the page wants in the panel's tool bar, which the
// panel's container reads once when it wraps the page and lays out itself, and an
// optional header widget placed between that tool bar and the page.
//
// The lists do not own their actions: those belong to the property models, canvas
// editors or editor states that made them. A page fills the lists once, in its
// constructor, through addLeadingAction and addTrailingAction, which also add each action
// to the page so that its shortcut works while the page is in the window.
//
// Escape in a field of a page bound to a property model gives up what was typed there: the
// page shows what the objects hold again, so that leaving or confirming the field sends
// nothing. The fields leave Escape to their page (a field showing the differing values of
// several objects takes it itself); with nothing typed it goes on to the window, which
// leaves the current mode.
template <class Base>
class PropertiesView : public Base
{
public:
    using Base::Base;

    ~PropertiesView() override
    {
        // Only forgotten: the actions live on with their owners.
        m_leadingActions.clear();
        m_trailingActions.clear();
    }

    // Shown left-aligned, in list order.
    const QList<QAction*>& leadingActions() const { return m_leadingActions; }
    // Shown right-aligned; the first entry ends up at the far right.
    const QList<QAction*>& trailingActions() const { return m_trailingActions; }

    // A widget for above the page; the caller takes ownership. None by default.
    virtual QWidget* headerWidget() { return nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if constexpr (std::is_base_of_v<AbstractPropertyWidget, Base>) {
            if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && giveUpTyped()) {
                event->accept();
                return;
            }
        }
        Base::keyPressEvent(event);
    }

    void addLeadingAction(QAction* action)
    {
        m_leadingActions.append(action);
        this->addAction(action);
    }
    void addTrailingAction(QAction* action)
    {
        m_trailingActions.append(action);
        this->addAction(action);
    }

private:
    // True when the focused field of the page held typed text, which the model's values
    // have replaced.
    bool giveUpTyped()
    {
        AbstractPropertyModel* model = this->propertyModel();
        QLineEdit* edit = model ? typedField(this) : nullptr;
        if (!edit)
            return false;
        const QString typed = edit->text();
        // A time field keeps the typed text over a time shown while it is edited.
        if (auto* time = qobject_cast<NaturalTimeEditWidget*>(edit))
            time->abandonEditing();
        // Every property: the page does not tell which one the field shows, and the others
        // show what the model holds already.
        for (const int id : model->propertyIds())
            this->refreshProperty(id);
        return edit->text() != typed;
    }

    QList<QAction*> m_leadingActions;
    QList<QAction*> m_trailingActions;
};
