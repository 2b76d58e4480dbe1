/*
 * Builds and keeps up to date a grid of feature switches. The host's configuration makes a
 * builder, the builder creates labels and controls on the target widget, and the widget then takes
 * over the pointers and walks them by feature number for refreshing and translating. Project state
 * flows in through refresh with the controls' signals blocked; a user's choice flows out as a
 * control's stateChanged, passed on as featureStateChanged. Texts are set apart from layout: the
 * builder creates labels empty, and retranslateUi fills them, at construction and again on a
 * language change. The setup order in the widget's constructor matters, because each step uses
 * what the previous one left behind.
 */
#include "widgets/gui_features_widget.h"

#include <iterator>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "os/failed_check.h"

// --- Feature texts -------------------------------------------------------------------------

namespace {

// The explanations that name no model, by feature number; null for none.
const char* const kDescriptions[GuiFeatures::FEATURE_COUNT] = {
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch fixtures to Velloc nodes"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch fixtures to Art-Net nodes"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch fixtures to KiNET power supplies"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch fixtures to Streaming ACN"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch fixtures to a KUV's serial port"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Configure DALI interfaces and ballasts, program and recall scenes, "
                                           "receive DALI triggers, and schedule ballast tests"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create scenes and control their playback from triggers"),
    nullptr, // 7 Media
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable interface editor and triggers for touch devices"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Receive digital and analog triggers, and send digital actions"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Configure a controller's multi-protocol serial port, and send and "
                                           "receive serial messages"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Send and receive MIDI messages"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use timecode to control playback time"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use audio to control playback time"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Send and receive Ethernet messages"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Receive DMX triggers"),
    nullptr, // 16 names the button station model
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Configure remote device triggers"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use values captured by triggers in actions"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create custom scripts for complex behaviours"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create custom presets"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Receive eDMX and send it out of the DMX port"),
    nullptr, // 22 names two models
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Communicate with ZMR Quendle Marrowin systems"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Patch a pixel matrix or layout to DVI/DisplayPort"),
    nullptr, // 25 names a controller model
    nullptr, // 26 names a controller model
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use IO Modules in Trigger for plugin integration with third-party "
                                           "devices and Internet services"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create custom IO modules"),
    nullptr, // 29 names three models
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create multiple identical installations of the same project"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Modify which controller a trigger, condition or action will use"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable audio playback on timelines"),
    nullptr, // 33 Layouts
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enabled light and motion sensor commands"),
    nullptr, // 35 names a controller model
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable configuration and patching of WYK"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable communicating with a Remote Site Portal"),
    nullptr, // 38 unknown
    nullptr, // 39 unknown
    nullptr, // 40 60Hz refresh
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable configuration of stations"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable programming of scene changes via tags"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable scheduling of active tags"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create dynamic scenes for displaying effects"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Create scenes which can display a range of effects according to a "
                                           "timeline"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Bind inputs to outputs"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Import DMX recordings and play them back on a timeline"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable triggers for projects with multiple controllers"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable configuration of KUV D4"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Adjust the maximum rate at which supported triggers fire"),
    QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Enable features for using Advatek PixLite Mk3 devices in Calvent"),
};

QString modelName(uint32_t model, uint8_t brand)
{
    return deviceTypeDisplayName(model, brand);
}

// Makes both signal argument types known to Qt's meta-type system, which queued connections and
// QVariant rely on. The function-local static runs the registration once per process, however many
// widgets are constructed, and its initialisation is thread-safe.
void registerStateType()
{
    static const bool registered = [] {
        qRegisterMetaType<GuiFeatures::State>("GuiFeatures::State");
        qRegisterMetaType<GuiFeature>("GuiFeature");
        return true;
    }();
    (void)registered;
}

} // namespace

// The name comes from GuiFeatures, brand included, so there is no name table here to keep in step;
// only the descriptions are held in this file.
QString guiFeatureName(GuiFeature feature, uint8_t brand)
{
    return GuiFeatures::displayName(int32_t(feature), brand);
}

// Picks one of three sources. Texts kept by GuiFeatures are fetched from there, texts with model
// names are composed here from translated patterns, and the rest come from the table, indexed by
// the feature's number. A feature whose table entry is null and which has no case here, such as
// number 7, gets an empty string and so no tool tip.
QString guiFeatureDescription(GuiFeature feature, uint8_t brand)
{
    switch (feature) {
    case GuiFeature::ButtonStation:
    case GuiFeature::ControllerModel4:
    case GuiFeature::ControllerModel5:
        return GuiFeatures::description(int32_t(feature), brand);
    case GuiFeature::DmxProxy: {
        // By the articles the two names take: [%1 takes "an"][%2 takes "an"].
        static const char* const texts[2][2] = {
            {QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use the second DMX port of a %1 to send DMX for a %2"),
             QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use the second DMX port of a %1 to send DMX for an %2")},
            {QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use the second DMX port of an %1 to send DMX for a %2"),
             QT_TRANSLATE_NOOP("GuiFeaturesWidget", "Use the second DMX port of an %1 to send DMX for an %2")},
        };
        // Both names are looked up before the pattern is chosen, because the article in front of
        // each depends on the brand's name for that model.
        const QString proxy = modelName(1, brand);
        const QString target = modelName(3, brand);
        // The two answers index the table as 0 or 1, the %1 name first: if the first name takes
        // "an" and the second takes "a", texts[1][0] gives "of an %1 ... for a %2". Whole
        // sentences are stored instead of joined pieces so that translators can reorder them. The
        // two-argument arg() replaces both places in one pass, so a percent sign inside the first
        // name is not taken for a place marker.
        return QCoreApplication::translate("GuiFeaturesWidget", texts[nameTakesAn(proxy)][nameTakesAn(target)])
            .arg(proxy, target);
    }
    case GuiFeature::LiveVideo:
        return QCoreApplication::translate("GuiFeaturesWidget", "Use the video input on the %1, %2 or %3 controllers "
                                                                "to playback live video on lighting fixtures")
            .arg(modelName(4, brand), modelName(5, brand), modelName(2, brand));
    case GuiFeature::AdditionalControllerModel5Targets:
        // The third argument is the disambiguation text. It is part of the key under which the
        // translation is found, so changing it here loses the existing translations of this
        // sentence.
        return QCoreApplication::translate("GuiFeaturesWidget",
                                           "Program up to 8 clips simultaneously on a single timeline on %1",
                                           "Argument is ZMV+ product name")
            .arg(modelName(5, brand));
    default:
        break;
    }
    // The range check comes before the table access, so a number outside the table, negative ones
    // included, yields an empty string instead of a read past its ends.
    const int number = int(feature);
    if (number < 0 || number >= GuiFeatures::FEATURE_COUNT || !kDescriptions[number])
        return {};
    return QCoreApplication::translate("GuiFeaturesWidget", kDescriptions[number]);
}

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
    // Connected after the segments are added, so index changes caused by adding them are not
    // announced. The state is read from the segment's data, not from its index, because index 1
    // means Auto in a control with three segments but Enabled in one with two. A negative index,
    // meaning no segment is chosen, announces nothing.
    connect(this, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit stateChanged(m_feature, GuiFeatures::State(segmentData(index).toInt()));
    });
}

// With Auto present the state's value is the index, which relies on Disabled, Auto and Enabled
// being 0, 1 and 2 and on the constructor adding them in that order. Without Auto the values above
// Disabled move down by one: Enabled (2) gives 1, Auto (1) gives 0, and Disabled stays 0 rather
// than becoming -1.
int FeatureControl::segmentOfState(GuiFeatures::State state) const
{
    if (m_hasAuto)
        return int(state);
    return state > GuiFeatures::Disabled ? int(state) - 1 : 0;
}

// Looks up each text by the state stored with the segment, so the same loop serves controls with
// two and with three segments.
void FeatureControl::retranslate()
{
    for (int i = 0; i < count(); ++i)
        setSegmentText(i, GuiFeatures::stateName(GuiFeatures::State(segmentData(i).toInt())));
}

// --- AbstractGuiFeaturesWidgetConfig ---------------------------------------------------------

AbstractGuiFeaturesWidgetConfig::~AbstractGuiFeaturesWidgetConfig() = default;

// --- AbstractGuiFeaturesWidgetBuilder --------------------------------------------------------

AbstractGuiFeaturesWidgetBuilder::AbstractGuiFeaturesWidgetBuilder(GuiFeaturesWidget& target) : m_target(target)
{
    // Giving the grid the target as parent installs it as that widget's layout, so the target must
    // not have a layout yet. The target owns the grid and the labels and controls made below; the
    // builder and the layout data hold plain pointers to them.
    m_data.grid = new QGridLayout(&m_target);
}

AbstractGuiFeaturesWidgetBuilder::~AbstractGuiFeaturesWidgetBuilder() = default;

// The row below everything placed so far. The count check makes the first label land in row 0
// instead of row 1; after three introduction labels the grid reports three rows, and the next item
// goes to row 3.
int AbstractGuiFeaturesWidgetBuilder::nextRow() const
{
    // An empty grid still reports one row.
    return m_data.grid->count() == 0 ? 0 : m_data.grid->rowCount();
}

// The label stays empty here. Its position in the introduction list decides which text
// retranslateUi gives it, so the order of calls is the order of the texts.
void AbstractGuiFeaturesWidgetBuilder::addIntroductionLabel()
{
    auto* label = new QLabel(&m_target);
    label->setWordWrap(true);
    m_data.grid->addWidget(label, nextRow(), NAME_COLUMN, ROW_SPAN, FULL_SPAN);
    m_data.introduction.push_back(label);
}

// The title is set later by retranslateUi from the section number, which is why the label is
// stored under that number.
void AbstractGuiFeaturesWidgetBuilder::addSection(int section)
{
    if (m_data.sections.count(section))
        return;
    auto* label = new QLabel(&m_target);
    label->setFont(sectionFont());
    m_data.grid->addWidget(label, nextRow(), NAME_COLUMN, ROW_SPAN, FULL_SPAN);
    m_data.sections[section] = label;
}

void AbstractGuiFeaturesWidgetBuilder::addFeature(GuiFeature feature)
{
    if (m_data.rows.count(feature))
        return;
    Row row;
    // Taken once, before anything is placed: asking again after adding the name would give the
    // next row and spread the three widgets diagonally.
    const int at = nextRow();
    row.name = new QLabel(&m_target);
    row.name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.control = new FeatureControl(feature, &m_target);
    row.active = new QLabel(&m_target);
    // Hidden explicitly, so that showing the parent widget does not reveal the mark before a
    // refresh has decided on it.
    row.active->hide();
    m_data.grid->addWidget(row.name, at, NAME_COLUMN);
    m_data.grid->addWidget(row.control, at, CONTROL_COLUMN);
    m_data.grid->addWidget(row.active, at, ACTIVE_COLUMN);
    m_data.rows[feature] = row;
}

// Must come last. Setting a stretch on the row after the last one extends the grid to include it,
// so anything added afterwards would land below the stretching space.
void AbstractGuiFeaturesWidgetBuilder::finish()
{
    m_data.grid->setRowStretch(nextRow(), 1);
    m_data.grid->setColumnStretch(ACTIVE_COLUMN, 1);
}

// --- GuiFeaturesWidget ---------------------------------------------------------------------

GuiFeaturesWidget::GuiFeaturesWidget(GuiFeaturesManager& manager,
                                     std::unique_ptr<AbstractGuiFeaturesWidgetConfig> config, QWidget* parent)
    : TranslatableWidget(parent)
    , GuiFeatureListener(&manager)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("GuiFeaturesWidget"));
    registerStateType();
    // Has to precede createBuilder, which gives no builder to a configuration without a target. In
    // that case the layout stays empty, and the loops over it in refresh and retranslateUi do
    // nothing.
    m_config->setTarget(this);
    if (std::unique_ptr<AbstractGuiFeaturesWidgetBuilder> builder = m_config->createBuilder()) {
        // These come before build, so the introduction stands above whatever the host adds. The
        // number matches the texts in retranslateUi.
        for (int i = 0; i < 3; ++i)
            builder->addIntroductionLabel();
        builder->build();
        builder->finish();
        // Moves the label and row collections out of the builder, whose own are not to be used
        // after this. The connections below need the rows to be in m_layout already.
        m_layout = builder->takeLayoutData();
        for (const auto& [feature, row] : m_layout.rows)
            connect(row.control, &FeatureControl::stateChanged, this, &GuiFeaturesWidget::featureStateChanged);
        m_config->afterBuild();
    }
    // Asks to be told about changes to any feature, because featuresChanged refreshes the whole
    // list and does not pick out single rows.
    interest().set();
    // Gives the new labels their first texts, so it has to follow the build. Called from the
    // constructor, it runs this class's version even if a derived class overrides it.
    retranslateUi();
}

GuiFeaturesWidget::~GuiFeaturesWidget() = default;

// Combines two sources: the chosen state comes from the features passed in, while in use and
// available come from the manager through the listener base. Calling it again with the same input
// changes nothing, so it may be run after any change.
void GuiFeaturesWidget::refresh(const GuiFeatures& features)
{
    for (auto& [feature, row] : m_layout.rows) {
        const GuiFeatures::State state = features.state(int32_t(feature));
        const bool hasAuto = row.control->hasAuto();
        // A project written by a later version, or edited by hand, may hold Auto for a
        // feature that cannot be Auto; it shows as Disabled and the rest goes on.
        if (!hasAuto && state == GuiFeatures::Auto)
            reportError("Logic error: '!hasAuto && (state == GuiFeatures::Auto)' is TRUE", __LINE__, __FILE__);
        // Without the block, setting the index would be announced through featureStateChanged just
        // like a user's choice, and the host would turn a mere refresh into an edit of the
        // project. The earlier blocking state is put back, so a caller's own block survives.
        const bool wasBlocked = row.control->blockSignals(true);
        row.control->setCurrentIndex(row.control->segmentOfState(state));
        row.control->blockSignals(wasBlocked);
        // A feature the project uses cannot be switched off.
        const int number = int(feature);
        // Segment 0 is Disabled with or without Auto. The segment is greyed out either when the
        // project uses the feature or when the configuration forbids switching it off; the other
        // segments stay as they are.
        row.control->setSegmentEnabled(0, !isFeatureInUse(number) && m_config->canDisable(feature));
        row.active->setVisible(isFeatureAvailable(number) && m_config->showActiveLabels());
    }
}

void GuiFeaturesWidget::refreshFromProject()
{
    // When the project has no features object, the rows keep showing what they showed before.
    if (const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID))
        refresh(*features);
}

// The set of changed features is ignored and every row is read again, since one pass over the rows
// is enough to bring them all in line.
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
    // Stops at the shorter of the two lists, so an extra introduction label added by a host's
    // builder gets no text here, and a missing one causes no access past the end.
    for (size_t i = 0; i < m_layout.introduction.size() && i < std::size(introduction); ++i)
        m_layout.introduction[i]->setText(QCoreApplication::translate("GuiFeaturesWidget", introduction[i]));
    for (const auto& [section, label] : m_layout.sections)
        label->setText(sectionTitle(section));
    // Asked for on each call, so names and tool tips follow the configuration's current brand at
    // the next retranslation.
    const uint8_t brand = m_config->textBrand();
    for (const auto& [feature, row] : m_layout.rows) {
        row.name->setText(guiFeatureName(feature, brand));
        row.name->setToolTip(guiFeatureDescription(feature, brand));
        row.active->setText(QCoreApplication::translate("GuiFeaturesWidget", "Active"));
        row.control->retranslate();
    }
}

QString GuiFeaturesWidget::sectionTitle(int section)
{
    using Builder = AbstractGuiFeaturesWidgetBuilder;
    switch (section) {
    case Builder::Protocols:
        return QCoreApplication::translate("GuiFeaturesWidget", "Protocols");
    case Builder::Trigger:
        return QCoreApplication::translate("GuiFeaturesWidget", "Trigger");
    case Builder::Devices:
        return QCoreApplication::translate("GuiFeaturesWidget", "Devices");
    case Builder::Editors:
        return QCoreApplication::translate("GuiFeaturesWidget", "Editors");
    case Builder::Tags:
        return QCoreApplication::translate("GuiFeaturesWidget", "Tags");
    // addSection accepts any number, so a host may use one outside the enum; its label then takes
    // up a row but has no text.
    default:
        return QString();
    }
}

// Null when the host's builder gave the feature no row, so callers must check. The pointer belongs
// to the widget and must not be deleted by the caller; the other lookups below follow the same
// rule.
FeatureControl* GuiFeaturesWidget::control(GuiFeature feature) const
{
    const auto it = m_layout.rows.find(feature);
    return it == m_layout.rows.end() ? nullptr : it->second.control;
}

QLabel* GuiFeaturesWidget::nameLabel(GuiFeature feature) const
{
    const auto it = m_layout.rows.find(feature);
    return it == m_layout.rows.end() ? nullptr : it->second.name;
}

QLabel* GuiFeaturesWidget::activeLabel(GuiFeature feature) const
{
    const auto it = m_layout.rows.find(feature);
    return it == m_layout.rows.end() ? nullptr : it->second.active;
}

// Sections are keyed by number and hold their label directly, so this finds a section the builder
// added even if it has no title, and gives null for one it did not add.
QLabel* GuiFeaturesWidget::sectionLabel(int section) const
{
    const auto it = m_layout.sections.find(section);
    return it == m_layout.sections.end() ? nullptr : it->second;
}
