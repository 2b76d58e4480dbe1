#pragma once

#include <map>

#include <QtCore/QMetaObject>

#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_pages.h"

class InteractionBindingEditor;
class InteractionBindingWaypointWidget;
class InteractionTransformPropertiesWidget;
struct InteractionTransformKind;
class QStackedWidget;
class ZelvoApplicationModels;
class ZelvoTitleLabel;

// A transform of the choice list: its short name over its description, with the chevron
// of a row that leads on.
class InteractionTransformItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit InteractionTransformItemDelegate(QObject* parent = nullptr);
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// Helper page 5: the transforms that fit the binding's input and output. A click on one
// announces its library entry.
class InteractionTransformPage : public HelperListPage
{
    Q_OBJECT

public:
    InteractionTransformPage(HelperWidget* helper, InteractionBindingEditor& editor);

    void retranslateUi() override;
    void pageEntered() override;

    InteractionBindingWaypointWidget* waypoints() const { return m_waypoints; }

signals:
    void transformActivated(InteractionTransformId id);

private:
    InteractionBindingWaypointWidget* m_waypoints;
};

// Helper page 6: the parameters of the binding's transform, edited on a copy by the widget
// of its kind. Only Finish (applying the copy) and Cancel (dropping it) leave the page.
class InteractionTransformPropertiesPage : public HelperPage
{
    Q_OBJECT

public:
    InteractionTransformPropertiesPage(HelperWidget* helper, ZelvoApplicationModels& models,
                                       InteractionBindingEditor& editor);

    void retranslateUi() override;
    void pageEntered() override;
    bool isValid() const override;
    QString invalidReason() const override;
    bool pageLeft(HelperLeaveReason reason) override;

    // The widget of a kind; null for a kind without one.
    InteractionTransformPropertiesWidget* widgetFor(const InteractionTransformKind& kind) const;
    InteractionTransformPropertiesWidget* currentWidget() const { return m_current; }
    ZelvoTitleLabel* title() const { return m_title; }
    InteractionBindingWaypointWidget* waypoints() const { return m_waypoints; }

private:
    template <class Definition>
    void add(InteractionTransformPropertiesWidget* widget);
    void refreshTitle();

    InteractionBindingEditor& m_editor;
    ZelvoTitleLabel* m_title;
    InteractionBindingWaypointWidget* m_waypoints;
    QStackedWidget* m_stack;
    std::map<const InteractionTransformKind*, InteractionTransformPropertiesWidget*> m_widgets;
    InteractionTransformPropertiesWidget* m_current = nullptr;
    QMetaObject::Connection m_validity;
};
