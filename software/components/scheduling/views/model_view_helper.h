#pragma once

#include <map>
#include <set>

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "event/abstract_model.h"
#include "event/instance.h"

namespace Scheduling {

class AbstractModel;
class AbstractView;

// Binds one scheduling model to any number of calendar views: keeps the model's date
// range to what the visible views show, refills the views when the schedule changes
// and passes selections between them.
class ModelViewHelper : public QObject
{
    Q_OBJECT

public:
    explicit ModelViewHelper(AbstractModel* model, QObject* parent = nullptr);

    void setModel(AbstractModel* model);
    AbstractModel* model() const { return m_model; }
    // The view's id; views are not owned and never removed.
    int addView(AbstractView* view);
    void setCurrentDate(const QDate& date);
    void showDate(const QDate& date);
    QDate currentDate() const { return m_currentDate; }
    QDate rangeFirst() const { return m_first; }
    QDate rangeLast() const { return m_last; }

    void selectInstance(int32_t eventId, const QDate& date);
    void selectEvent(int32_t eventId);
    void selectInstances(const std::set<Instance>& instances);
    std::set<Instance> selectedInstances() const;

private:
    void connectModel();
    void refresh(AbstractView* view);
    void refreshVisibleViews();
    void updateRange(bool periodRule);
    void onViewVisibilityChanged(AbstractView* view, bool visible);

    QDate m_currentDate;
    QDate m_first;
    QDate m_last;
    int m_nextViewId = 0;
    std::map<int, QPointer<AbstractView>> m_views;
    QPointer<AbstractModel> m_model;
};

} // namespace Scheduling
