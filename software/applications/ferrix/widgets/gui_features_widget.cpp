#include "widgets/gui_features_widget.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "archive/typed_access.h"
#include "commands/edit_gui_features_command.h"
#include "korvel_widgets/commands/undo_manager.h"

// --- FeatureControl ------------------------------------------------------------------------

FeatureControl::FeatureControl(GuiFeature feature, QWidget* parent)
    : ZelvoSegmentedControl(parent)
    , m_feature(feature)
    , m_hasAuto(GuiFeatures::hasAuto(int32_t(feature)))
{
    setObjectName(QStringLiteral("FeatureControl"));
    addSegment(GuiFeatures::stateName(GuiFeatures::Disabled), int(GuiFeatures::Disabled));
    if (m_hasAuto)
        addSegment(GuiFeatures::stateName(GuiFeatures::Auto), int(GuiFeatures::Auto));
    addSegment(GuiFeatures::stateName(GuiFeatures::Enabled), int(GuiFeatures::Enabled));
    setMinimumWidth(150);
    connect(this, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit stateChanged(m_feature, GuiFeatures::State(segmentData(index).toInt()));
    });
}

void FeatureControl::showState(GuiFeatures::State state)
{
    // A state this control cannot show (Auto without an Auto segment) shows as Disabled.
    int index = findData(int(state));
    if (index < 0)
        index = findData(int(GuiFeatures::Disabled));
    const bool wasBlocked = blockSignals(true);
    setCurrentIndex(index);
    blockSignals(wasBlocked);
}

void FeatureControl::retranslate()
{
    for (int i = 0; i < count(); ++i)
        setSegmentText(i, GuiFeatures::stateName(GuiFeatures::State(segmentData(i).toInt())));
}

// --- GuiFeaturesWidget ---------------------------------------------------------------------

GuiFeaturesWidget::GuiFeaturesWidget(GuiFeaturesManager& manager, QWidget* parent)
    : TranslatableWidget(parent)
    , GuiFeatureListener(&manager)
{
    setObjectName(QStringLiteral("GuiFeaturesWidget"));
    GuiFeaturesWidgetBuilder builder(*this);
    for (int i = 0; i < 3; ++i)
        builder.addIntroductionLabel();
    builder.build();
    builder.finish();
    for (const auto& [feature, row] : m_rows)
        connect(row.control, &FeatureControl::stateChanged, this, &GuiFeaturesWidget::featureStateChanged);
    interest().set();
    retranslateUi();
    refreshFromProject();
}

GuiFeaturesWidget::~GuiFeaturesWidget() = default;

void GuiFeaturesWidget::refresh(const GuiFeatures& features)
{
    for (auto& [feature, row] : m_rows) {
        const int number = int(feature);
        row.control->showState(features.state(number));
        // A feature the project uses cannot be switched off.
        row.control->setSegmentEnabled(row.control->findData(int(GuiFeatures::Disabled)), !isFeatureInUse(number));
        row.active->setVisible(isFeatureAvailable(number));
    }
}

void GuiFeaturesWidget::refreshFromProject()
{
    if (const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID))
        refresh(*features);
}

void GuiFeaturesWidget::pushEditsTo(UndoManager* undoManager)
{
    connect(this, &GuiFeaturesWidget::featureStateChanged, this,
            [undoManager](GuiFeature feature, GuiFeatures::State state) {
                undoManager->push(new EditGuiFeaturesCommand(feature, state));
            });
}

void GuiFeaturesWidget::featuresChanged(const GuiFeaturesManager::FeatureBits&)
{
    refreshFromProject();
}

void GuiFeaturesWidget::retranslateUi()
{
    static const char* const introduction[] = {
        QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable the project features that you need."),
        QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enabled features are always available.\nDisabled features are never "
                                               "available.\nFeatures set to Auto will be made available as they are "
                                               "needed."),
        QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Hover over the feature name for a description of the feature."),
    };
    for (size_t i = 0; i < m_introduction.size() && i < std::size(introduction); ++i)
        m_introduction[i]->setText(QCoreApplication::translate("GuiFeaturesWidget", introduction[i]));
    for (const auto& [section, label] : m_sections)
        label->setText(GuiFeaturesWidgetBuilder::sectionTitle(section));
    for (const auto& [feature, row] : m_rows) {
        row.name->setText(GuiFeatures::displayName(int32_t(feature), 0));
        row.name->setToolTip(GuiFeatures::description(int32_t(feature), 0));
        row.active->setText(QCoreApplication::translate("GuiFeaturesWidget", "Active"));
        row.control->retranslate();
    }
}

FeatureControl* GuiFeaturesWidget::control(GuiFeature feature) const
{
    const auto it = m_rows.find(feature);
    return it == m_rows.end() ? nullptr : it->second.control;
}

QLabel* GuiFeaturesWidget::nameLabel(GuiFeature feature) const
{
    const auto it = m_rows.find(feature);
    return it == m_rows.end() ? nullptr : it->second.name;
}

QLabel* GuiFeaturesWidget::activeLabel(GuiFeature feature) const
{
    const auto it = m_rows.find(feature);
    return it == m_rows.end() ? nullptr : it->second.active;
}

QLabel* GuiFeaturesWidget::sectionLabel(int section) const
{
    const auto it = m_sections.find(section);
    return it == m_sections.end() ? nullptr : it->second;
}

// --- GuiFeaturesWidgetBuilder --------------------------------------------------------------

GuiFeaturesWidgetBuilder::GuiFeaturesWidgetBuilder(GuiFeaturesWidget& target) : m_target(target)
{
    if (!m_target.m_grid)
        m_target.m_grid = new QGridLayout(&m_target);
}

void GuiFeaturesWidgetBuilder::build()
{
    addSection(Protocols);
    addFeature(GuiFeature::Dali);
    addSection(Devices);
    addFeature(GuiFeature::Stations);
    addSection(Tags);
    addFeature(GuiFeature::Tags);
    addSection(Trigger);
    addFeature(GuiFeature::Scheduling);
    addFeature(GuiFeature::Interactions);
    addSection(Editors);
    addFeature(GuiFeature::DynamicScene);
    addFeature(GuiFeature::TimelineScene);
}

QFont GuiFeaturesWidgetBuilder::sectionFont() const
{
    QFont font;
    font.setPointSize(12);
    return font;
}

int GuiFeaturesWidgetBuilder::nextRow() const
{
    // An empty grid still reports one row.
    return m_target.m_grid->count() == 0 ? 0 : m_target.m_grid->rowCount();
}

void GuiFeaturesWidgetBuilder::addIntroductionLabel()
{
    auto* label = new QLabel(&m_target);
    label->setWordWrap(true);
    m_target.m_grid->addWidget(label, nextRow(), 0, 1, COLUMN_COUNT);
    m_target.m_introduction.push_back(label);
}

void GuiFeaturesWidgetBuilder::addSection(int section)
{
    if (m_target.m_sections.count(section))
        return;
    auto* label = new QLabel(&m_target);
    label->setFont(sectionFont());
    m_target.m_grid->addWidget(label, nextRow(), 0, 1, COLUMN_COUNT);
    m_target.m_sections[section] = label;
}

void GuiFeaturesWidgetBuilder::addFeature(GuiFeature feature)
{
    if (m_target.m_rows.count(feature))
        return;
    GuiFeaturesWidget::Row row;
    const int at = nextRow();
    row.name = new QLabel(&m_target);
    row.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.control = new FeatureControl(feature, &m_target);
    row.active = new QLabel(&m_target);
    row.active->hide();
    m_target.m_grid->addWidget(row.name, at, NAME_COLUMN);
    m_target.m_grid->addWidget(row.control, at, CONTROL_COLUMN);
    m_target.m_grid->addWidget(row.active, at, ACTIVE_COLUMN);
    m_target.m_rows[feature] = row;
}

void GuiFeaturesWidgetBuilder::finish()
{
    const int last = nextRow();
    m_target.m_grid->setRowStretch(last, 1);
    m_target.m_grid->setColumnStretch(ACTIVE_COLUMN, 1);
}

QString GuiFeaturesWidgetBuilder::sectionTitle(int section)
{
    switch (section) {
    case Protocols:
        return QCoreApplication::translate("GuiFeaturesWidget", "Protocols");
    case Trigger:
        return QCoreApplication::translate("GuiFeaturesWidget", "Trigger");
    case Devices:
        return QCoreApplication::translate("GuiFeaturesWidget", "Devices");
    case Editors:
        return QCoreApplication::translate("GuiFeaturesWidget", "Editors");
    case Tags:
        return QCoreApplication::translate("GuiFeaturesWidget", "Tags");
    default:
        return QString();
    }
}
