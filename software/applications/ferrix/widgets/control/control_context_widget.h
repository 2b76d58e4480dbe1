#pragma once

#include <array>

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "models/gui_features_manager.h"

class CardButton;
class HelperLaunchActions;
class QGridLayout;
class TagSimulationWidget;
class WorkspaceServices;

// The Control tab's panel: five cards that open the helpers shaping how the project's
// lighting is activated (tags, tag scenes, schedule, location, interactions), each with a
// one-line summary of what the project holds, and beside them the tags whose activation
// the simulation lets the user try. The list goes while the project's Tags feature is
// disabled; the interactions card carries a mark while a binding is broken.
class ControlContextWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT

public:
    // The cards, by the summary each shows.
    enum Card
    {
        TagsCard = 0,
        TagScenesCard = 1,
        ScheduleCard = 2,
        LocationCard = 3,
        InteractionsCard = 4,
    };
    static constexpr int CARD_COUNT = 5;

    // The cards open the helpers through the launch actions; neither is owned.
    ControlContextWidget(const WorkspaceServices& workspace, HelperLaunchActions* launchActions,
                         QWidget* parent = nullptr);
    ~ControlContextWidget() override;

    // The summary text (a QString) of the card of that summary id; other ids are ignored.
    void setSummary(int id, const QVariant& value);
    void updateInteractionsMark();
    void retranslateUi() override;
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

    CardButton* card(int id) const { return m_cards[size_t(id)]; }
    TagSimulationWidget* tagSimulation() const { return m_tagSimulation; }
    QGridLayout* grid() const { return m_grid; }

protected:
    bool event(QEvent* event) override;

private:
    void buildCards();
    void equaliseColumns();

    const WorkspaceServices* m_workspace;
    HelperLaunchActions* m_launchActions;
    std::array<CardButton*, CARD_COUNT> m_cards{};
    TagSimulationWidget* m_tagSimulation = nullptr;
    QGridLayout* m_grid = nullptr;
};
