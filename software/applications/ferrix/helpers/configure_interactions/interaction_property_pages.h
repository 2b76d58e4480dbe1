#pragma once

#include <QtCore/QUuid>

#include "helpers/configure_interactions/interaction_binding_editor_models.h"
#include "widgets/util/helper/helper_pages.h"

class InteractionBindingEditor;
class InteractionBindingWaypointWidget;
class NaturalOrderSortModel;

// The base of the three property pages: a list of one of the models' choice lists in
// natural order, under the waypoint strip, with a chevron on every row. The strip marks
// the end being chosen; the title follows the models.
class InteractionPropertyChoicePage : public HelperListPage
{
    Q_OBJECT

public:
    InteractionPropertyChoicePage(HelperWidget* helper, InteractionBindingEditor& editor,
                                  InteractionBindingEditorModels& models, QAbstractItemModel* list, int role);

    void retranslateUi() override;
    void pageEntered() override;

    InteractionBindingWaypointWidget* waypoints() const { return m_waypoints; }
    NaturalOrderSortModel* sortModel() const { return m_sortModel; }

protected:
    virtual QString titleText() const = 0;
    // The title of the provider and instance pages, by the chosen property.
    QString propertyTitleText() const;
    void refresh();

    InteractionBindingEditorModels& m_models;

private:
    InteractionBindingWaypointWidget* m_waypoints;
    NaturalOrderSortModel* m_sortModel;
};

// Helper page 2: the kinds of property of the end being chosen.
class InteractionPropertyPage : public InteractionPropertyChoicePage
{
    Q_OBJECT

public:
    InteractionPropertyPage(HelperWidget* helper, InteractionBindingEditor& editor,
                            InteractionBindingEditorModels& models);

signals:
    void propertyActivated(QUuid uuid);

protected:
    QString titleText() const override;
};

// Helper page 3: the objects that provide the chosen property.
class InteractionPropertyProviderPage : public InteractionPropertyChoicePage
{
    Q_OBJECT

public:
    InteractionPropertyProviderPage(HelperWidget* helper, InteractionBindingEditor& editor,
                                    InteractionBindingEditorModels& models);

signals:
    void propertyProviderActivated(InteractionPropertyProvider provider);

protected:
    QString titleText() const override;
};

// Helper page 4: the instances of the chosen property of the chosen provider.
class InteractionPropertyInstancePage : public InteractionPropertyChoicePage
{
    Q_OBJECT

public:
    InteractionPropertyInstancePage(HelperWidget* helper, InteractionBindingEditor& editor,
                                    InteractionBindingEditorModels& models);

signals:
    void propertyProviderActivated(InteractionPropertyKey propertyKey);

protected:
    QString titleText() const override;
};
