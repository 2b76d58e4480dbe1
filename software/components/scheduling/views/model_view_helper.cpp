/*
 * Keeps one model and its views in step. A new date or a view becoming visible runs updateRange(),
 * which hands the date to the views and sets the model's range; the model's signals then refill or
 * repaint the visible views. Views are held by QPointer, so a destroyed one leaves a null entry
 * that every loop has to skip.
 */
#include "views/model_view_helper.h"

#include "event/abstract_model.h"
#include "views/abstract_view.h"

namespace Scheduling {

ModelViewHelper::ModelViewHelper(AbstractModel* model, QObject* parent) : QObject(parent), m_model(model)
{
    connectModel();
}

void ModelViewHelper::setModel(AbstractModel* model)
{
    if (model == m_model)
        return;
    // Without this the previous model's signals would go on refilling the views from the new one.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    connectModel();
}

void ModelViewHelper::connectModel()
{
    if (!m_model)
        return;
    // A changed schedule needs the items rebuilt, while changed schedule objects only need a
    // repaint of the existing ones.
    connect(m_model, &AbstractModel::scheduleChanged, this, &ModelViewHelper::refreshVisibleViews);
    connect(m_model, &AbstractModel::scheduleObjectsChanged, this, [this] {
        for (const auto& [id, view] : m_views)
            if (view && view->isVisible())
                view->viewport()->update();
    });
}

// Adding a view does not fill it; its items come when it next becomes visible or the schedule
// changes while it is.
int ModelViewHelper::addView(AbstractView* view)
{
    const int id = m_nextViewId++;
    if (m_views.count(id))
        return -1;
    m_views[id] = view;
    connect(view, &AbstractView::visibilityChanged, this,
            [this, view](bool visible) { onViewVisibilityChanged(view, visible); });
    return id;
}

void ModelViewHelper::setCurrentDate(const QDate& date)
{
    if (date == m_currentDate)
        return;
    m_currentDate = date;
    updateRange(true);
}

void ModelViewHelper::showDate(const QDate& date)
{
    if (date == m_currentDate)
        return;
    m_currentDate = date;
    updateRange(false);
}

// Rebuilds the view from nothing. Without a model it is left empty, and itemsChanged() is called
// once, after the last instance.
void ModelViewHelper::refresh(AbstractView* view)
{
    view->clearItems();
    if (m_model)
        m_model->forEachByTime([view](const Instance& instance) { view->addInstance(instance); });
    view->itemsChanged();
}

void ModelViewHelper::refreshVisibleViews()
{
    for (const auto& [id, view] : m_views)
        if (view && view->isVisible())
            refresh(view);
}

void ModelViewHelper::updateRange(bool periodRule)
{
    QDate first;
    QDate last;
    for (const auto& [id, view] : m_views) {
        if (!view)
            continue;
        // Hidden views follow the date too, so they are in the right place when shown, but they do
        // not widen the range below.
        if (periodRule)
            view->setCurrentDate(m_currentDate);
        else
            view->showDate(m_currentDate);
        if (!view->isVisible())
            continue;
        const QDate viewFirst = view->firstVisibleDate();
        const QDate viewLast = view->lastVisibleDate();
        // The range spans all visible views, gaps included: days 3 to 9 and 12 to 14 give 3 to 14.
        if (viewFirst.isValid() && (!first.isValid() || viewFirst < first))
            first = viewFirst;
        if (viewLast.isValid() && (!last.isValid() || viewLast > last))
            last = viewLast;
    }
    // With no usable range the previous one is kept and the model is left alone.
    if (!m_model || !first.isValid() || !last.isValid())
        return;
    m_first = first;
    m_last = last;
    m_model->clear();
    m_model->setDateRange(first, last);
}

void ModelViewHelper::onViewVisibilityChanged(AbstractView* view, bool visible)
{
    if (!visible)
        return;
    // The range has to include this view before refresh() reads the model. Hiding a view does not
    // narrow the range until the next update.
    updateRange(true);
    refresh(view);
}

void ModelViewHelper::selectInstance(int32_t eventId, const QDate& date)
{
    if (!m_model)
        return;
    // An unknown instance leaves the current selection as it is.
    if (const auto instance = m_model->findInstance(eventId, date))
        selectInstances({*instance});
}

void ModelViewHelper::selectEvent(int32_t eventId)
{
    if (!m_model)
        return;
    std::set<Instance> instances;
    for (const Instance& instance : m_model->instancesOf(eventId))
        instances.insert(instance);
    selectInstances(instances);
}

void ModelViewHelper::selectInstances(const std::set<Instance>& instances)
{
    for (const auto& [id, view] : m_views) {
        if (!view || !view->isVisible())
            continue;
        // Keeps the views from reporting this selection as if the user had made it, which could
        // send it round again.
        const QSignalBlocker blocker(view.data());
        view->selectInstances(instances);
    }
}

std::set<Instance> ModelViewHelper::selectedInstances() const
{
    std::set<Instance> selected;
    for (const auto& [id, view] : m_views)
        if (view && view->isVisible())
            selected.merge(view->selectedInstances());
    return selected;
}

} // namespace Scheduling
