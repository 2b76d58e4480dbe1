#pragma once

#include <QAction>
#include <QList>
#include <QWidget>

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
    QList<QAction*> m_leadingActions;
    QList<QAction*> m_trailingActions;
};
