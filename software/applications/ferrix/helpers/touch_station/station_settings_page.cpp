/*
 * Lets the user set a touch station's access code, settings shortcut and default page. The code
 * and the shortcut are written to the property model, whose change notices come back to fill the
 * editors and to hide the parts that do not apply. The default page is written to the
 * coordinator's working page set, and both boxes are then refilled from it through two filter
 * models that hold their own copy of the set. Validity travels upwards: an edit of the code is
 * passed on as validityChanged, and isValid asks the code widget, which updates its error label
 * while answering.
 */
#include "helpers/touch_station/station_settings_page.h"
#include "helpers/touch_station/page_template_models.h"

#include <algorithm>
#include <functional>

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/style/zelvo_style.h"
#include "naming/object_names.h"
#include "property_models/touch_station_property_model.h"
#include "stations/station.h"
#include "widgets/information_popup_button.h"
#include "widgets/password_edit_widget.h"
#include "widgets/switch_control.h"
#include "widgets/zelvo_header_label.h"

namespace station_settings_page_detail {

constexpr int SPACER = 12;


// The rows carry the enum, while types are compared here as uint8_t. A search with findData
// therefore needs the number cast back to the enum, as refresh does.
uint8_t typeOf(const QModelIndex& index)
{
    return uint8_t(index.data(SelectDefaultPageWidget::VALUE_ROLE).value<Touch::PageTemplateType>());
}

Touch::FixturePageKey keyOf(const QModelIndex& index)
{
    return index.data(SelectDefaultPageWidget::VALUE_ROLE).value<Touch::FixturePageKey>();
}

} // namespace station_settings_page_detail

namespace sspd = station_settings_page_detail;

// --- Filters ----------------------------------------------------------------------------------

void PageTemplateFilterModel::setPageSet(const PageSet& pageSet)
{
    m_pageSet = pageSet;
    // The filter works on a copy, so a change in the coordinator's page set shows after the next
    // setPageSet. Without the invalidation the rows would stay filtered by the old copy.
    invalidateFilter();
}

bool PageTemplateFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const uint8_t type = sspd::typeOf(sourceModel()->index(sourceRow, 0, sourceParent));
    // The row for the theme's default passes whatever the page set holds, so the box is not left
    // empty and there is a way back from a chosen page.
    if (type == Touch::Invalid)
        return true;
    if (Touch::isProjectPageType(type))
        return Touch::pageListHolds(m_pageSet.projectPages, type);
    // One space or group with the page is enough. If A has no page of this type and B has one, the
    // kind is offered, and once it is chosen ObjectFilterModel lists B without A.
    if (Touch::isFixturePageType(type))
        return std::any_of(m_pageSet.fixturePages.begin(), m_pageSet.fixturePages.end(),
                           [type](const auto& entry) { return Touch::pageListHolds(entry.second, type); });
    return false;
}

void ObjectFilterModel::setPageSet(const PageSet& pageSet)
{
    m_pageSet = pageSet;
    invalidateFilter();
}

bool ObjectFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The result depends on the default page's kind as well as on the page lists, so the page set
    // has to be handed over again when the default page changes, even if no list did. A key
    // without an entry in fixturePages is left out.
    const Touch::FixturePageKey key = sspd::keyOf(sourceModel()->index(sourceRow, 0, sourceParent));
    const auto pages = m_pageSet.fixturePages.find(key);
    return pages != m_pageSet.fixturePages.end() && Touch::pageListHolds(pages->second, m_pageSet.defaultPage.pageTemplate);
}

// --- Default page -----------------------------------------------------------------------------

SelectDefaultPageWidget::SelectDefaultPageWidget(PageModelCoordinator* coordinator, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent),
      m_coordinator(coordinator),
      m_label(new QLabel(this)),
      m_kinds(new QStandardItemModel(this)),
      m_kindsFilter(new PageTemplateFilterModel(this)),
      m_kindBox(new QComboBox(this)),
      m_objects(new QStandardItemModel(this)),
      m_objectsFilter(new ObjectFilterModel(this)),
      m_objectBox(new QComboBox(this))
{
    // The order here is the order in the box, as the filter hides rows and does not sort them. The
    // rows get a value and no words; the words come from retranslateUi, so a change of language
    // leaves the lookup by VALUE_ROLE intact.
    for (const Touch::PageTemplateType type :
         {Touch::Invalid, Touch::Tags, Touch::Schedule, Touch::Spaces, Touch::Welcome, Touch::Groups, Touch::SceneRecall,
          Touch::IntensityMaster, Touch::IntensityOverride, Touch::ColourTemperatureOverride, Touch::ColourOverride}) {
        auto* item = new QStandardItem();
        item->setData(QVariant::fromValue(type), VALUE_ROLE);
        m_kinds->appendRow(item);
    }
    // Depth first, each node before its children: a flat list of the tree.
    const FixturePageModel* tree = m_coordinator->fixturePageModel();
    // A std::function, since the lambda has to call itself by name. It captures locals by
    // reference, which holds because it is used up inside the constructor. A node A with child B,
    // followed by C, gives the rows A, B, C. The rows are made once; refresh filters them and adds
    // none.
    std::function<void(const QModelIndex&)> addChildren = [&](const QModelIndex& parentIndex) {
        for (int row = 0; row < tree->rowCount(parentIndex); ++row) {
            const QModelIndex node = tree->index(row, 0, parentIndex);
            auto* item = new QStandardItem();
            item->setData(node.data(FixturePageModel::KeyRole), VALUE_ROLE);
            m_objects->appendRow(item);
            addChildren(node);
        }
    };
    addChildren(QModelIndex());

    m_kindsFilter->setSourceModel(m_kinds);
    m_objectsFilter->setSourceModel(m_objects);
    m_kindBox->setModel(m_kindsFilter);
    m_objectBox->setModel(m_objectsFilter);
    m_kindBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_objectBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 0, 0, 1, 2);
    layout->addWidget(m_kindBox, 1, 0);
    layout->addWidget(m_objectBox, 1, 1);
    layout->setColumnStretch(2, 1);

    // activated is emitted for the user's choice and not for setCurrentIndex, so refilling the
    // boxes does not come back as a new choice.
    connect(m_kindBox, &QComboBox::activated, this, &SelectDefaultPageWidget::onKindChosen);
    connect(m_objectBox, &QComboBox::activated, this, &SelectDefaultPageWidget::onObjectChosen);
    refresh();
}

void SelectDefaultPageWidget::retranslateUi()
{
    m_label->setText(tr("What is the default page?"));
    for (int row = 0; row < m_kinds->rowCount(); ++row) {
        QStandardItem* item = m_kinds->item(row);
        const uint8_t type = uint8_t(item->data(VALUE_ROLE).value<Touch::PageTemplateType>());
        item->setText(type == Touch::Invalid ? tr("Theme's default page") : Touch::pageTemplateTypeName(type));
    }
    for (int row = 0; row < m_objects->rowCount(); ++row) {
        QStandardItem* item = m_objects->item(row);
        // A key that is neither a space nor a group gets an empty text.
        const auto key = item->data(VALUE_ROLE).value<Touch::FixturePageKey>();
        item->setText(key.kind == Touch::FixturePageKey::SPACE   ? ObjectNames::spaceName(key.id)
                      : key.kind == Touch::FixturePageKey::GROUP ? ObjectNames::groupName(key.id)
                                                                 : QString());
    }
}

void SelectDefaultPageWidget::refresh()
{
    const PageSet& pageSet = m_coordinator->workingPageSet();
    m_currentType = pageSet.defaultPage.pageTemplate;
    m_keysOfType = m_coordinator->keysWithPageTemplate(m_currentType);
    {
        const QSignalBlocker blocker(m_kindBox);
        // The filter comes before the selection: findData searches the rows that the proxy lets
        // through, so with the old page set a newly allowed kind would not be found and the index
        // would be -1.
        m_kindsFilter->setPageSet(pageSet);
        m_kindBox->setCurrentIndex(m_kindBox->findData(QVariant::fromValue(Touch::PageTemplateType(m_currentType)),
                                                       VALUE_ROLE));
    }
    {
        const QSignalBlocker blocker(m_objectBox);
        m_objectsFilter->setPageSet(pageSet);
        const auto& target = pageSet.defaultPage.target;
        // A default page without a target and a target that the filter leaves out both end at -1,
        // which shows the box without a choice.
        m_objectBox->setCurrentIndex(target ? m_objectBox->findData(QVariant::fromValue(*target), VALUE_ROLE) : -1);
    }
    // Counts the rows left by the filter, so the box goes away when no space or group has a page
    // of the current kind.
    m_objectBox->setVisible(m_objectsFilter->rowCount() > 0);
}

void SelectDefaultPageWidget::onKindChosen(int row)
{
    // A copy, so that the page set itself is changed in one place, takeDefaultPage. It is also the
    // fallback: for a fixture type that no key has, the page stays as it was and the refresh puts
    // the kind box back.
    PageIdentifier page = m_coordinator->workingPageSet().defaultPage;
    const uint8_t type = sspd::typeOf(m_kindsFilter->index(row, 0));
    if (type == Touch::Invalid) {
        page = Touch::themeDefaultPage();
    } else if (Touch::isProjectPageType(type)) {
        page = Touch::projectDefaultPage(type);
    } else if (Touch::isFixturePageType(type)) {
        // The object on show is kept if it has a page of the new kind too; otherwise the first key
        // in the set's order is taken. With B on show, the keys {A, B} keep B and the keys {A, C}
        // give A. When nothing is selected, currentIndex is -1, the model index is invalid and the
        // first key is taken as well.
        const QModelIndex current = m_objectsFilter->index(m_objectBox->currentIndex(), 0);
        const std::set<Touch::FixturePageKey> keys = m_coordinator->keysWithPageTemplate(type);
        if (current.isValid() && keys.contains(sspd::keyOf(current)))
            page = Touch::fixtureDefaultPage(type, sspd::keyOf(current));
        else if (!keys.empty())
            page = Touch::fixtureDefaultPage(type, *keys.begin());
    }
    takeDefaultPage(page);
}

void SelectDefaultPageWidget::onObjectChosen(int row)
{
    // The row counts in the filtered model, so the key is read before takeDefaultPage filters
    // again. m_currentType is the kind these rows were filtered by at the last refresh.
    const Touch::FixturePageKey key = sspd::keyOf(m_objectsFilter->index(row, 0));
    takeDefaultPage(Touch::fixtureDefaultPage(m_currentType, key));
}

void SelectDefaultPageWidget::takeDefaultPage(const PageIdentifier& page)
{
    // The order matters: the set is changed before it is stored, and the refresh comes last
    // because the object filter depends on the kind just written. The refresh also renews
    // m_currentType for the next onObjectChosen.
    m_coordinator->workingPageSet().defaultPage = page;
    m_coordinator->storePageSet();
    refresh();
}

// --- Access code ------------------------------------------------------------------------------

TouchStationAccessCodeWidget::TouchStationAccessCodeWidget(QWidget* parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent),
      m_question(new QLabel(this)),
      m_switch(new SwitchControl(this)),
      m_codeArea(new QWidget(this)),
      m_codeLabel(new QLabel(m_codeArea)),
      m_error(new QLabel(m_codeArea)),
      m_code(new PasswordWidget(m_codeArea))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_question);
    layout->addWidget(m_switch, 0, Qt::AlignLeft);
    layout->addWidget(m_codeArea);
    layout->addStretch(1);

    auto* area = new QVBoxLayout(m_codeArea);
    area->setContentsMargins(0, 0, 0, 0);
    // The gap belongs to the code area, so it disappears together with the field.
    area->addSpacing(sspd::SPACER);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_codeLabel, 0, 0);
    grid->addWidget(m_error, 0, 1, Qt::AlignRight);
    grid->addWidget(m_code, 1, 0, 1, 2);
    area->addLayout(grid);

    QPalette errorPalette = m_error->palette();
    // Each colour group is set on its own, or the label would lose the error colour when its
    // window is inactive or the label disabled. Where the style gives no valid colour, the label's
    // own stays.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor negative = ZelvoStyle::colour(group, ZelvoStyle::Negative);
        if (negative.isValid())
            errorPalette.setColor(group, QPalette::WindowText, negative);
    }
    m_error->setPalette(errorPalette);
    m_error->hide();

    // The expression has to match the whole text. "123" can be typed but is not yet acceptable,
    // "1234" is, and a letter is refused by the line edit, which then emits inputRejected.
    m_code->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([0-9]{4,8})")), m_code->lineEdit()));
    m_switch->setCheckable(true);
    setTabOrder(m_switch, m_code);

    connect(m_switch, &SwitchControl::clicked, this, [this](bool checked) {
        setValue(TouchStationPropertyModel::AccessCodeRequired, checked);
        emit accessCodeEdited();
    });
    // The entry keeps Return from the line edit: both end the editing, and only an
    // acceptable code is written.
    const auto finish = [this] {
        if (m_code->lineEdit()->hasAcceptableInput())
            setValue(TouchStationPropertyModel::AccessCode, m_code->lineEdit()->text());
    };
    connect(m_code->lineEdit(), &QLineEdit::editingFinished, this, finish);
    connect(m_code, &PasswordWidget::returnPressed, this, finish);
    connect(m_code->lineEdit(), &QLineEdit::textChanged, this, [this] {
        // A refused key leaves the text alone, so this runs for changes that were taken. After
        // "1234" and then "x" the error stands although the code is valid; a following "5" clears
        // the flag, and the next isAccessCodeValid hides the label.
        m_keyRefused = false;
        emit accessCodeEdited();
    });
    // A key the code cannot take (a letter, a ninth digit) is said, not dropped unseen, until
    // the code takes the next one.
    connect(m_code->lineEdit(), &QLineEdit::inputRejected, this, [this] {
        // No textChanged follows a refused key, so the label has to be shown from here. The flag
        // keeps a later isAccessCodeValid from hiding it again.
        m_keyRefused = true;
        m_error->setVisible(true);
    });
}

bool TouchStationAccessCodeWidget::isAccessCodeValid()
{
    // isHidden tells whether the area itself was hidden, not whether it can be seen, so the code
    // is still checked while its page is off screen. An empty field is not acceptable as long as
    // the area is in use.
    const bool valid = m_codeArea->isHidden() || m_code->lineEdit()->hasAcceptableInput();
    // The label can be up while the result is true: a refused key is reported but does not make
    // the code before it invalid.
    m_error->setVisible(!valid || (m_keyRefused && !m_codeArea->isHidden()));
    return valid;
}

void TouchStationAccessCodeWidget::updateEditor(int propertyId, const QVariant& value)
{
    if (propertyId == TouchStationPropertyModel::AccessCodeRequired) {
        updateCheckableButton(m_switch, value);
    } else if (propertyId == TouchStationPropertyModel::AccessCode) {
        // Keeps a value from the model from passing for an edit, as textChanged would clear
        // m_keyRefused and emit accessCodeEdited. An invalid value empties the field.
        const QSignalBlocker blocker(m_code->lineEdit());
        m_code->lineEdit()->setText(value.isValid() ? value.toString() : QString());
    }
}

void TouchStationAccessCodeWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != TouchStationPropertyModel::AccessCode)
        return;
    // The field follows the model's Visible flag and not the switch, which just writes
    // AccessCodeRequired.
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    m_codeArea->setVisible(visible);
    if (visible) {
        // The old code is selected as the field appears, so that typing replaces it.
        m_code->lineEdit()->setFocus(Qt::OtherFocusReason);
        m_code->lineEdit()->selectAll();
    }
}

void TouchStationAccessCodeWidget::retranslateUi()
{
    m_question->setText(tr("Require an unlock code on screen wakeup?"));
    m_codeLabel->setText(tr("Access code"));
    m_error->setText(accessCodeRuleText());
}

// Used by the error label and by StationSettingsPage::invalidReason, so that both state the rule
// in the same words.
QString TouchStationAccessCodeWidget::accessCodeRuleText()
{
    return tr("Access code must be between 4 and 8 characters.");
}

// --- Settings page ----------------------------------------------------------------------------

StationSettingsPage::StationSettingsPage(HelperWidget* helper, AbstractPropertyModel* propertyModel,
                                         PageModelCoordinator* coordinator)
    : HelperPage(helper),
      m_propertyModel(propertyModel),
      m_title(new ZelvoTitleLabel(this)),
      m_accessCodeArea(new QWidget(this)),
      m_accessCode(new TouchStationAccessCodeWidget(m_accessCodeArea)),
      m_shortcutArea(new QWidget(this)),
      m_shortcutQuestion(new QLabel(m_shortcutArea)),
      m_shortcutInfo(new InformationPopupButton(m_shortcutArea)),
      m_shortcutSwitch(new SwitchControl(m_shortcutArea)),
      m_defaultPage(new SelectDefaultPageWidget(coordinator, this))
{
    // The widget sits in an area of its own: the page hides the area by station class, and the
    // widget hides its code field by the model's flag, so neither setting undoes the other.
    auto* accessLayout = new QVBoxLayout(m_accessCodeArea);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    accessLayout->addWidget(m_accessCode);
    m_accessCode->setPropertyModel(m_propertyModel);

    auto* shortcutLayout = new QVBoxLayout(m_shortcutArea);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    auto* questionRow = new QHBoxLayout();
    questionRow->setContentsMargins(0, 0, 0, 0);
    questionRow->addWidget(m_shortcutQuestion);
    questionRow->addWidget(m_shortcutInfo);
    questionRow->addStretch(1);
    shortcutLayout->addLayout(questionRow);
    shortcutLayout->addWidget(m_shortcutSwitch, 0, Qt::AlignLeft);
    m_shortcutSwitch->setCheckable(true);
    connect(m_shortcutSwitch, &SwitchControl::clicked, this, [this](bool checked) {
        m_propertyModel->setValue(TouchStationPropertyModel::SettingsShortcutVisible, checked);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_accessCodeArea);
    layout->addSpacing(sspd::SPACER);
    layout->addWidget(m_shortcutArea);
    layout->addSpacing(sspd::SPACER);
    layout->addWidget(m_defaultPage);
    layout->addStretch(1);

    connect(m_accessCode, &TouchStationAccessCodeWidget::accessCodeEdited, this, &HelperPage::validityChanged);
    connect(m_propertyModel, &AbstractPropertyModel::valueChanged, this, &StationSettingsPage::onValueChanged);
    // valueChanged reports later changes, so the values already in the model are sent through the
    // same handler once, now that the widgets it touches exist.
    onValueChanged(TouchStationPropertyModel::ModelClass, m_propertyModel->value(TouchStationPropertyModel::ModelClass));
    onValueChanged(TouchStationPropertyModel::SettingsShortcutVisible,
                   m_propertyModel->value(TouchStationPropertyModel::SettingsShortcutVisible));
}

void StationSettingsPage::onValueChanged(int propertyId, const QVariant& value)
{
    // An invalid model class hides both areas, just as a class other than TouchScreen does. With
    // the access area hidden, isValid is true whatever the code field holds.
    if (propertyId == TouchStationPropertyModel::ModelClass) {
        // Only the fixed panels have a screen to lock and a settings shortcut.
        const bool fixedPanel = value.isValid() && value.value<StationModel::ModelClass>() == StationModel::TouchScreen;
        m_accessCodeArea->setVisible(fixedPanel);
        m_shortcutArea->setVisible(fixedPanel);
    } else if (propertyId == TouchStationPropertyModel::SettingsShortcutVisible) {
        AbstractPropertyWidget::updateCheckableButton(m_shortcutSwitch, value);
    }
}

// Const, yet not without effect, since isAccessCodeValid updates the error label. The area is
// tested first, so while it is hidden neither code nor label is touched. For a TouchScreen station
// with the code field shown, "123" gives false and "1234" true.
bool StationSettingsPage::isValid() const
{
    // Stations without a lock screen need no code.
    return m_accessCodeArea->isHidden() || m_accessCode->isAccessCodeValid();
}

QString StationSettingsPage::invalidReason() const
{
    // The code is the page's one condition, so a single text covers a failure.
    return isValid() ? QString() : TouchStationAccessCodeWidget::accessCodeRuleText();
}

void StationSettingsPage::pageEntered()
{
    // The widget listens to no signal of the coordinator, so changes made to the page set in the
    // meantime reach the boxes here.
    m_defaultPage->refresh();
}

void StationSettingsPage::retranslateUi()
{
    m_title->setText(tr("Choose your device's settings"));
    m_shortcutQuestion->setText(tr("Do you want the settings shortcut visible?"));
    m_shortcutInfo->setText(tr("The Settings shortcut enables easy user access to adjust a connected device's pairing "
                               "setting and other important configuration options such as network and display."));
}
