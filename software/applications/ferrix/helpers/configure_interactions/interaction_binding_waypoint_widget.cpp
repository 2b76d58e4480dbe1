#include "helpers/configure_interactions/interaction_binding_waypoint_widget.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "appengine/style/zelvo_style.h"
#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "interactions/interaction_transform_definition.h"

void setCardSecondLine(CardStyle& card, const QString& text)
{
    card.subtitle = text;
    if (text.isEmpty())
        card.flags &= ~CardStyle::DetailedText;
    else
        card.flags |= CardStyle::DetailedText;
}

// --- WaypointLabel -----------------------------------------------------------------------------

WaypointLabel::WaypointLabel(QWidget* parent) : CardLabel(parent) {}

void WaypointLabel::setCurrent(bool current)
{
    m_current = current;
    update();
}

void WaypointLabel::setSecondLine(const QString& text)
{
    setCardSecondLine(cardStyle(), text);
    // The stations share the strip equally, so a long line may be cut short.
    setToolTip(text);
    updateGeometry();
    update();
}

void WaypointLabel::fillCardStyle(CardStyle& card) const
{
    CardLabel::fillCardStyle(card);
    if (m_current)
        card.borderColour = card.palette.color(QPalette::Button);
}

// --- InteractionBindingWaypointWidget ----------------------------------------------------------

InteractionBindingWaypointWidget::InteractionBindingWaypointWidget(InteractionBindingEditor& editor, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_editor(editor)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < m_stations.size(); ++i) {
        m_stations[i] = new WaypointLabel(this);
        layout->addWidget(m_stations[i], 1);
        if (i < m_arrows.size()) {
            m_arrows[i] = new QLabel(this);
            m_arrows[i]->setAlignment(Qt::AlignCenter);
            layout->addWidget(m_arrows[i], 0);
        }
    }
    m_stations[InputStation]->setObjectName(QStringLiteral("inputStation"));
    m_stations[PropertiesStation]->setObjectName(QStringLiteral("propertiesStation"));
    m_stations[OutputStation]->setObjectName(QStringLiteral("outputStation"));
    updateArrows();
    connect(&editor, &InteractionBindingEditor::sourceChanged, this, [this] {
        refreshInput();
        refreshProperties();
    });
    connect(&editor, &InteractionBindingEditor::transformChanged, this,
            &InteractionBindingWaypointWidget::refreshProperties);
    connect(&editor, &InteractionBindingEditor::sinkChanged, this, [this] {
        refreshOutput();
        refreshProperties();
    });
    refreshInput();
    refreshProperties();
    refreshOutput();
}

WaypointLabel* InteractionBindingWaypointWidget::station(int station) const
{
    return station >= 0 && station < int(m_stations.size()) ? m_stations[size_t(station)] : nullptr;
}

void InteractionBindingWaypointWidget::setCurrentStation(int station)
{
    for (size_t i = 0; i < m_stations.size(); ++i)
        m_stations[i]->setCurrent(int(i) == station);
}

void InteractionBindingWaypointWidget::retranslateUi()
{
    updateArrows();
    m_stations[InputStation]->setText(tr("Input"));
    m_stations[PropertiesStation]->setText(tr("Properties"));
    m_stations[OutputStation]->setText(tr("Output"));
    refreshInput();
    refreshProperties();
    refreshOutput();
}

void InteractionBindingWaypointWidget::refreshInput()
{
    const InteractionBinding& binding = m_editor.binding();
    m_stations[InputStation]->setSecondLine(binding.sourceKey().isValid() ? m_editor.sourceText() : QString());
}

void InteractionBindingWaypointWidget::refreshProperties()
{
    const InteractionBinding& binding = m_editor.binding();
    const bool bothEnds = binding.sourceKey().isValid() && binding.targetKey().isValid();
    m_stations[PropertiesStation]->setVisible(bothEnds);
    m_arrows[1]->setVisible(bothEnds);
    m_stations[PropertiesStation]->setSecondLine(binding.transform() ? binding.transform()->kind().name() : QString());
}

void InteractionBindingWaypointWidget::refreshOutput()
{
    const InteractionBinding& binding = m_editor.binding();
    m_stations[OutputStation]->setSecondLine(binding.targetKey().isValid() ? m_editor.sinkText() : QString());
}

void InteractionBindingWaypointWidget::updateArrows()
{
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QPixmap chevron =
        ZelvoStyle::tintedPixmap(ZelvoStyle::ArrowRight, QPalette::Active, size, devicePixelRatioF(), palette());
    for (QLabel* arrow : m_arrows)
        arrow->setPixmap(chevron);
}

void InteractionBindingWaypointWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        updateArrows();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}
