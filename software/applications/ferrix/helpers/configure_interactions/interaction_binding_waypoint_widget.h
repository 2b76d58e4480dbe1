#pragma once

#include <array>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/util/helper/card_widgets.h"

class InteractionBindingEditor;
class QLabel;

// The card's second line, shown only when not empty; the cards of the interactions helper
// all show theirs so.
void setCardSecondLine(CardStyle& card, const QString& text);

// One station of the waypoint strip: a card label whose frame takes the palette's button
// colour while it is the station being chosen.
class WaypointLabel : public CardLabel
{
    Q_OBJECT

public:
    explicit WaypointLabel(QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    // Shown under the title only when not empty.
    void setSecondLine(const QString& text);
    QString secondLine() const { return cardStyle().subtitle; }

protected:
    void fillCardStyle(CardStyle& card) const override;

private:
    bool m_current = false;
};

// The strip of three stations, input, properties and output, above the property and
// transform pages of the configure-interactions helper: it reminds the user of the binding
// being built and marks the station being chosen. The properties station shows only while
// both ends are chosen.
class InteractionBindingWaypointWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Station
    {
        InputStation = 0,
        PropertiesStation = 1,
        OutputStation = 2,
    };

    explicit InteractionBindingWaypointWidget(InteractionBindingEditor& editor, QWidget* parent = nullptr);

    void setCurrentStation(int station);
    void retranslateUi() override;

    WaypointLabel* station(int station) const;
    QLabel* arrow(int index) const { return m_arrows.at(size_t(index)); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshInput();
    void refreshProperties();
    void refreshOutput();
    void updateArrows();

    InteractionBindingEditor& m_editor;
    std::array<WaypointLabel*, 3> m_stations{};
    std::array<QLabel*, 2> m_arrows{};
};
