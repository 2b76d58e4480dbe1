/*
 * Builds a gallery of the program's widgets: a menu page whose rows carry page ids, and seven
 * sample pages that are all built in the constructor. Samples registered with their page report
 * their size when the pointer enters them and take part in its background switch. The list and the
 * tree of the item view page share one delegate, so the options there change its settings and then
 * repaint or lay out both views. Icons are set separately by updateIcons(), which depends on the
 * segmented controls, the delegate and the views that the build methods have stored.
 */
#include "helpers/style/style_helper.h"


#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/widgets/semi_scroll_area.h"
#include "widgets/information_popup_button.h"
#include "widgets/overlay/overlay_dialog_variant_promise.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/password_edit_widget.h"
#include "widgets/read_only_combo_box.h"
#include "widgets/switch_control.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/walkthrough_tool_tip.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

// The order matters: the delegate picks a colour by row number modulo 10, and colourModel() lists
// the names in this order. A change of the count has to reach that modulo as well.
const char* const StyleHelper::COLOURS[10] = {"#ee1c25", "#f58225", "#fef102", "#70be44", "#03a45e",
                                              "#00acac", "#0465b2", "#21409a", "#592f93", "#a3218e"};

namespace style_helper_detail {

// The new layout is handed to the column at once, which then owns it; the caller only fills it.
QHBoxLayout* row(QVBoxLayout* column)
{
    auto* layout = new QHBoxLayout();
    column->addLayout(layout);
    return layout;
}

// Labels centred on their fields, which are taller than a line of text.
QFormLayout* centredForm()
{
    auto* form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    return form;
}

// The parent owns the model. A combo box does not take over a model it is given, so the parent
// should live at least as long as the boxes that use it.
QStandardItemModel* colourModel(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const char* name : StyleHelper::COLOURS) {
        auto* item = new QStandardItem(ZelvoStyle::colourSwatchIcon(QColor(name), 16), QString::fromLatin1(name));
        model->appendRow(item);
    }
    return model;
}

QPixmap gradientPixmap()
{
    QPixmap pixmap(100, 100);
    QLinearGradient gradient(0, 0, 1, 0);
    // In this mode 0 to 1 spans the whole filled rectangle. Without it the gradient would run over
    // the first pixel alone and the rest would be one flat colour.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    // bounded(360) yields 0 to 359, the valid hues. The two ends are drawn independently, so they
    // may come out alike.
    gradient.setColorAt(0, QColor::fromHsv(QRandomGenerator::global()->bounded(360), 255, 255, 255));
    gradient.setColorAt(1, QColor::fromHsv(QRandomGenerator::global()->bounded(360), 255, 255, 255));
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

// The sizes of the size box, as card kinds from the smallest to the tallest.
constexpr std::pair<const char*, int> SIZES[] = {
    {"Chip", CardStyle::CompactRow}, {"Compact", CardStyle::Row},   {"Normal", CardStyle::TwoLineRow},
    {"Large", CardStyle::TallCard},  {"Vertical", CardStyle::Tile},
};

} // namespace style_helper_detail

// --- CardTestItemDelegate -----------------------------------------------------------------------

CardTestItemDelegate::CardTestItemDelegate(QObject* parent) : AbstractZelvoItemDelegate(parent)
{
    // The role under which buildItemViewsPage() stores the detailed text of an item.
    secondTextRole = Qt::UserRole;
    // The starting kind. The size box looks for it among its entries to preselect the matching
    // one, here "Normal".
    card.kind = CardStyle::TwoLineRow;
}

// Adds to the style what depends on the row or on the page's options.
void CardTestItemDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    // A row without a colour number reads as 0 and gets the first colour; the modulo brings row
    // 12, say, back to entry 2.
    const QColor colour(StyleHelper::COLOURS[index.data(ColourRole).toInt() % 10]);
    if (showLeftColourTag)
        style.leftBrush = colour;
    if (showRightColourTag)
        style.rightBrush = colour;
    if (showActions) {
        // The ids 0, 1 and 2 are the ones actionPressed() receives and the places of m_icons. The
        // last value is 1 only for action 0 of a row whose toggle is on.
        for (int id = 0; id < 3; ++id)
            style.actions.append({id, m_icons[id], id == 0 && index.data(ToggleRole).toBool() ? 1 : 0});
    }
    if (!(index.flags() & Qt::ItemIsEnabled))
        style.opacity = 0.5;
}

// The order fixes which icon stands for which action id: add is 0, edit is 1 and remove is 2.
void CardTestItemDelegate::setActionIcons(const QIcon& add, const QIcon& edit, const QIcon& remove)
{
    m_icons[0] = add;
    m_icons[1] = edit;
    m_icons[2] = remove;
}

// Tells editorEvent() whether the press is used up. Action 0 flips the row's toggle, action 1 is
// swallowed without effect, and action 2 returns false, so that the press goes on to the base
// class.
bool CardTestItemDelegate::actionPressed(int action, const QModelIndex& index)
{
    if (action == 0) {
        // An index hands out its model as const. The cast is allowed because the gallery creates
        // its models as non-const objects. setData() also announces the change, which makes the
        // view draw the row afresh.
        const_cast<QAbstractItemModel*>(index.model())->setData(index, !index.data(ToggleRole).toBool(), ToggleRole);
        return true;
    }
    return action == 1;
}

// Gives the row actions the first chance at a left press, and passes on whatever they do not use.
// With the actions switched off nothing is hit-tested, so an invisible action cannot be pressed.
bool CardTestItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (showActions && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            const int action = ZelvoStyle::hitTestRowAction(rowOptions(option, index), press->position().toPoint()).first;
            // A negative id counts as a press beside the actions.
            if (action >= 0 && actionPressed(action, index))
                return true;
        }
    }
    return AbstractZelvoItemDelegate::editorEvent(event, model, option, index);
}

// --- TestNonBlockingOverlayDialog ---------------------------------------------------------------

TestNonBlockingOverlayDialog::TestNonBlockingOverlayDialog(QWidget* host) : ZelvoOverlayDialog(host)
{
    // The content goes into the framed panel, as every overlay lays it out; the overlay
    // itself already has the layout that centres the panel.
    auto* header = new ZelvoHeaderLabel(frame());
    header->setTitle(tr("This is a non-blocking overlay dialog"));
    header->setSubtitle(tr("Press any button."));
    auto* buttons = new QDialogButtonBox(frame());
    // The roles decide which signal of the button box fires: AcceptRole leads to accepted and so
    // to accept(), RejectRole to rejected and reject().
    buttons->addButton(tr("Accept"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Reject"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ZelvoOverlayDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZelvoOverlayDialog::reject);
    auto* layout = new QVBoxLayout(frame());
    layout->addWidget(header);
    layout->addWidget(buttons);
}

// --- StyleHelperPage ----------------------------------------------------------------------------

StyleHelperPage::StyleHelperPage(HelperWidget* helper, const QString& title) : HelperPage(helper)
{
    m_title = new ZelvoTitleLabel(this);
    m_title->setText(title);
    // Created without a parent and handed to the scroll area below. Sections and samples are added
    // to its layout later, by the build methods.
    m_content = new QWidget();
    m_contentLayout = new QVBoxLayout(m_content);
    m_scrollArea = new SemiScrollArea(Qt::Vertical, this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_content);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_autoFill = new QCheckBox(tr("Auto-fill backgrounds"), this);
    connect(m_autoFill, &QCheckBox::toggled, this, &StyleHelperPage::setAutoFill);
    // A copy of the page's own palette, from which setAutoFill() takes the normal window brush
    // when the red is switched off.
    m_palette = palette();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    // The stretch gives the spare height to the scroll area; the size line and the check box below
    // stay outside it and do not scroll away.
    layout->addWidget(m_scrollArea, 1);
    auto* form = style_helper_detail::centredForm();
    form->addRow(tr("Size"), m_sizeLabel);
    layout->addLayout(form);
    layout->addWidget(m_autoFill);
}

void StyleHelperPage::addSection(const QString& title)
{
    auto* label = new QLabel(title, m_content);
    label->setFont(ZelvoStyle::subtitleFont());
    m_contentLayout->addWidget(label);
}

// Makes this page the event filter of the widget, for the size line, and remembers it for
// setAutoFill(). The list holds plain pointers, so a sample has to live as long as the check box
// can be toggled.
void StyleHelperPage::registerSample(QWidget* widget)
{
    widget->installEventFilter(this);
    m_samples.push_back(widget);
}

// Paints the area each sample covers in red, which shows the margins a widget leaves around what
// it draws.
void StyleHelperPage::setAutoFill(bool on)
{
    for (QWidget* widget : m_samples) {
        // Starts from the widget's own palette and changes the window brush alone, so that special
        // colours, such as those of the confirm button, survive the switch in both directions.
        QPalette palette = widget->palette();
        palette.setBrush(QPalette::All, QPalette::Window, on ? QBrush(Qt::red) : m_palette.brush(QPalette::Window));
        widget->setPalette(palette);
        // Automatic filling paints with the brush of the background role, so the role has to point
        // at the window brush while the red is on. Afterwards the sample takes the role of the
        // page.
        widget->setBackgroundRole(on ? QPalette::Window : backgroundRole());
        widget->setAutoFillBackground(on);
    }
}

// Writes the size of the sample under the pointer, for instance 120x32. It is taken on entry, so a
// sample that is resized under a resting pointer shows its new size after the next entry.
bool StyleHelperPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            m_sizeLabel->setText(QStringLiteral("%1x%2").arg(widget->width()).arg(widget->height()));
    }
    // The event is only watched: it goes on to the base class, so the sample still gets its own
    // enter handling.
    return HelperPage::eventFilter(watched, event);
}

// --- StyleHelper --------------------------------------------------------------------------------

StyleHelper::StyleHelper(QWidget* parent) : HelperWidget(parent)
{
    setObjectName(QStringLiteral("styleHelper"));
    auto* menu = new HelperMenuPage(this);
    menu->setObjectName(QStringLiteral("styleHelperMenu"));
    menu->setTitle(tr("Menu"));
    menu->setButtonMask(HelperNavigationMask::fromInt(4));
    // The order sets the page ids: the first row opens page 1 and the last page 7. A row added or
    // moved here needs the matching id in the addSamplePage() call of its build method.
    const std::pair<QString, QString> entries[] = {
        {tr("Buttons"), tr("Push buttons, toolbars, check boxes, radio buttons, etc")},
        {tr("Inputs"), tr("Line edits, spinboxes, comboboxes, etc")},
        {tr("Item views"), tr("Lists, trees, cards, etc")},
        {tr("Bars"), tr("Scrollbars and progress bars, etc")},
        {tr("Containers"), tr("Tab widgets, etc")},
        {tr("Walkthroughs"), tr("The walkthrough tooltip")},
        {tr("Overlays"), tr("Modal overlay widgets")},
    };
    int id = 1;
    for (const auto& [text, description] : entries)
        menu->addItem({text, description, 1, id++});
    // The row's data is the page id itself, so the menu needs no table of its own.
    connect(menu, &HelperMenuPage::activated, this, [this](const QVariant& data) { showPage(data.toInt()); });
    addPage(MENU_PAGE, menu);

    buildButtonsPage();
    buildInputsPage();
    buildItemViewsPage();
    buildBarsPage();
    buildContainersPage();
    buildWalkthroughPage();
    buildOverlaysPage();
    // Has to follow the build methods: they create the delegate and collect the icon segments and
    // the viewports that it goes through.
    updateIcons();
    retranslateUi();
}

// Registers the page while it is still empty and returns it, so that the build method can fill it.
// The id must be the one the menu row carries.
StyleHelperPage* StyleHelper::addSamplePage(HelperPageId id, const QString& title)
{
    auto* page = new StyleHelperPage(this, title);
    page->setButtonMask(HelperNavigationMask::fromInt(5));
    addPage(id, page);
    return page;
}

// Null for the menu page, which is not a StyleHelperPage.
StyleHelperPage* StyleHelper::samplePage(HelperPageId id) const
{
    return qobject_cast<StyleHelperPage*>(page(id));
}

QString StyleHelper::finishButtonText() const
{
    return tr("Close");
}

void StyleHelper::retranslateUi()
{
    setTitle(tr("Widget Gallery"));
    HelperWidget::retranslateUi();
}

// Loads the icons of the current theme into the delegate and the icon segments. It can be
// repeated, as it replaces icons and adds nothing.
void StyleHelper::updateIcons()
{
    // In the order of the delegate's action ids and of the icon segments.
    const QString names[] = {QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")};
    if (m_delegate)
        m_delegate->setActionIcons(ZelvoAppTheme::icon(names[0]), ZelvoAppTheme::icon(names[1]),
                                   ZelvoAppTheme::icon(names[2]));
    for (ZelvoSegmentedControl* control : m_iconSegments) {
        // The count is checked too, so a control with fewer than three segments gets icons for
        // those it has.
        for (int i = 0; i < 3 && i < control->count(); ++i)
            control->setSegmentIcon(i, ZelvoStyle::iconFromFile(ZelvoAppTheme::iconPath(names[i]), control->palette(),
                                                                QSize(16, 16)));
    }
    // The delegate does not tell the views that its icons have changed, so they are asked to
    // repaint.
    for (QWidget* view : m_views)
        view->update();
}

void StyleHelper::buildButtonsPage()
{
    using style_helper_detail::row;
    StyleHelperPage* page = addSamplePage(1, tr("Buttons"));
    QVBoxLayout* column = page->contentLayout();

    page->addSection(tr("Push buttons"));
    QHBoxLayout* pushRow = row(column);
    auto* button = page->create<QPushButton>();
    button->setText(tr("Button"));
    // Focus given to the page goes on to its first button.
    page->setFocusProxy(button);
    auto* iconButton = page->create<QPushButton>();
    iconButton->setText(tr("Icon Button"));
    iconButton->setIcon(QIcon(QStringLiteral("ovnr:/icons/add.svg")));
    auto* disabled = page->create<QPushButton>();
    disabled->setText(tr("Disabled"));
    disabled->setEnabled(false);
    auto* confirm = page->create<QPushButton>();
    confirm->setText(tr("Confirm"));
    confirm->setPalette(ZelvoStyle::positiveButtonPalette());
    auto* cancel = page->create<QPushButton>();
    cancel->setText(tr("Cancel"));
    cancel->setPalette(ZelvoStyle::negativeButtonPalette());
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* widget : {static_cast<QWidget*>(button), static_cast<QWidget*>(iconButton),
                            static_cast<QWidget*>(disabled), static_cast<QWidget*>(confirm), static_cast<QWidget*>(cancel)})
        pushRow->addWidget(widget);
    // Takes up the rest of the row, so the buttons keep their natural width at its left.
    pushRow->addStretch(1);

    page->addSection(tr("Tool buttons"));
    QHBoxLayout* toolRow = row(column);
    // Returns the new button, so that each line below can set the one property it demonstrates.
    const auto tool = [page, toolRow](const QString& text) {
        auto* widget = page->create<QToolButton>();
        widget->setText(text);
        toolRow->addWidget(widget);
        return widget;
    };
    tool(tr("Button"));
    tool(tr("Toggle Button"))->setCheckable(true);
    tool(tr("Icon Button"))->setIcon(QIcon(QStringLiteral("ovnr:/icons/add.svg")));
    tool(tr("Disabled"))->setEnabled(false);
    tool(tr("Auto-Raise Button"))->setAutoRaise(true);
    toolRow->addStretch(1);

    page->addSection(tr("Toolbar"));
    auto* toolBar = new QToolBar();
    page->registerSample(toolBar);
    toolBar->addAction(tr("Action"));
    toolBar->addAction(tr("Toggle Action"))->setCheckable(true);
    toolBar->addSeparator();
    toolBar->addAction(QIcon(QStringLiteral("ovnr:/icons/add.svg")), tr("Icon Action"));
    toolBar->addAction(tr("Disabled"))->setEnabled(false);
    column->addWidget(toolBar);

    page->addSection(tr("Information popup buttons"));
    QHBoxLayout* infoRow = row(column);
    const QString information = tr("Here is some information.");
    // Four cases: one line, two lines, a text long enough to wrap, and no text, for which the
    // button is disabled below.
    for (const QString& text : {information, information + QLatin1Char('\n') + information,
                                tr("Here is a very long piece of information that goes on and on, far wider than "
                                   "any button it belongs to, so that it has to wrap."),
                                QString()}) {
        auto* info = page->create<InformationPopupButton>();
        info->setText(text);
        info->setEnabled(!text.isEmpty());
        infoRow->addWidget(info);
    }
    infoRow->addStretch(1);

    page->addSection(tr("Checkboxes"));
    const auto check = [page, column](const QString& text, Qt::CheckState state, bool enabled) {
        auto* box = page->create<QCheckBox>();
        box->setText(text);
        // Only a box that starts partially checked gets the third state; clicking the others goes
        // back and forth between two.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->setEnabled(enabled);
        column->addWidget(box);
        return box;
    };
    check(tr("Enabled"), Qt::Unchecked, true);
    check(tr("Tristate"), Qt::PartiallyChecked, true);
    check(tr("Disabled Unchecked"), Qt::Unchecked, false);
    check(tr("Disabled Checked"), Qt::Checked, false);
    check(tr("Disabled Partially Checked"), Qt::PartiallyChecked, false);

    page->addSection(tr("Radio buttons"));
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    int choice = 1;
    for (const QString& text : {tr("Choice 1"), tr("Choice 2"), tr("Choice 3")}) {
        auto* radio = page->create<QRadioButton>();
        radio->setText(text);
        // The first choice starts checked and the third is disabled, so checked, unchecked and
        // disabled can be seen side by side.
        radio->setChecked(choice == 1);
        radio->setEnabled(choice != 3);
        group->addButton(radio);
        column->addWidget(radio);
        ++choice;
    }

    page->addSection(tr("Segmented controls"));
    const auto segments = [page, column](const QStringList& texts, bool enabled, bool stretched) {
        auto* control = page->create<ZelvoSegmentedControl>();
        for (const QString& text : texts)
            control->addSegment(text);
        control->setEnabled(enabled);
        // Nobody can click a disabled control, so its first segment is chosen here to show the
        // look of a disabled selection.
        if (!enabled)
            control->setCurrentIndex(0);
        if (stretched) {
            // Stretching takes both the expanding policy and adding without an alignment: with
            // one, as in the other branch, the layout would keep the control at its preferred
            // width.
            control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            column->addWidget(control);
        } else {
            column->addWidget(control, 0, Qt::AlignLeft);
        }
        return control;
    };
    const QStringList words = {tr("A segment"), tr("TBD"), tr("Third thing here")};
    segments(words, true, false);
    segments(words, false, false);
    segments({tr("Stretched"), tr("as far as"), tr("possible")}, true, true);
    for (bool enabled : {true, false}) {
        auto* control = page->create<ZelvoSegmentedControl>();
        // Three segments with empty icons, one for each name in updateIcons(), which finds the
        // control through m_iconSegments.
        for (int i = 0; i < 3; ++i)
            control->addIconSegment(QIcon(), i);
        control->setIconSize(QSize(16, 16));
        control->setEnabled(enabled);
        if (!enabled)
            control->setCurrentIndex(0);
        column->addWidget(control, 0, Qt::AlignLeft);
        m_iconSegments.push_back(control);
    }
    auto* labelled = segments({tr("Add"), tr("Edit"), tr("Delete")}, true, false);
    labelled->setIconSize(QSize(16, 16));

    page->addSection(tr("Switches"));
    QHBoxLayout* switchRow = row(column);
    for (int i = 0; i < 3; ++i) {
        auto* toggle = page->create<SwitchControl>();
        // The first switch can be used and is off; the second is disabled and off, the third
        // disabled and on.
        toggle->setEnabled(i == 0);
        toggle->setChecked(i == 2);
        switchRow->addWidget(toggle);
    }
    switchRow->addStretch(1);

    page->addSection(tr("Cards"));
    auto* card = page->create<CardButton>();
    card->setText(tr("Card button"));
    auto* detailed = page->create<CardButton>();
    detailed->setText(tr("Card button"));
    detailed->cardStyle().subtitle = tr("Detailed card button text");
    detailed->cardStyle().flags |= CardStyle::DetailedText;
    auto* compact = page->create<CardButton>();
    compact->setText(tr("Compact card button"));
    compact->cardStyle().kind = CardStyle::CompactRow;
    auto* cardLabel = new CardLabel();
    page->registerSample(cardLabel);
    cardLabel->setText(tr("Card label"));
    for (QWidget* widget : {static_cast<QWidget*>(card), static_cast<QWidget*>(detailed),
                            static_cast<QWidget*>(compact), static_cast<QWidget*>(cardLabel)}) {
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(widget);
    }
    // The stretch at the end collects the spare height, so the samples stay together at the top on
    // a tall page.
    column->addStretch(1);
}

void StyleHelper::buildInputsPage()
{
    StyleHelperPage* page = addSamplePage(2, tr("Input Widgets"));
    QVBoxLayout* column = page->contentLayout();

    page->addSection(tr("Line edits"));
    auto* lines = style_helper_detail::centredForm();
    column->addLayout(lines);
    auto* entry = page->create<QLineEdit>();
    entry->setText(tr("Text entry"));
    page->setFocusProxy(entry);
    lines->addRow(tr("Text entry"), entry);
    auto* disabled = page->create<QLineEdit>();
    disabled->setText(tr("Disabled"));
    disabled->setEnabled(false);
    lines->addRow(tr("Disabled"), disabled);
    auto* placeholder = page->create<QLineEdit>();
    placeholder->setPlaceholderText(tr("Placeholder"));
    lines->addRow(tr("Placeholder"), placeholder);
    auto* password = new PasswordWidget();
    page->registerSample(password);
    password->lineEdit()->setText(QStringLiteral("sample"));
    // The field is also the context object of the connection, so the handler goes when the field
    // goes and cannot use a dangling pointer.
    connect(password, &PasswordWidget::returnPressed, password, [password] { password->lineEdit()->selectAll(); });
    lines->addRow(tr("Password"), password);
    auto* clearable = page->create<QLineEdit>();
    clearable->setText(tr("Clearable"));
    clearable->setClearButtonEnabled(true);
    lines->addRow(tr("Clearable"), clearable);

    page->addSection(tr("Spinboxes"));
    auto* spins = style_helper_detail::centredForm();
    column->addLayout(spins);
    // Returns the box, so that a caller can add its suffix, button style or disabled state.
    const auto spin = [page, spins](const QString& label, int minimum, int maximum) {
        auto* box = page->create<QSpinBox>();
        box->setRange(minimum, maximum);
        spins->addRow(label, box);
        return box;
    };
    spin(tr("Normal"), INT32_MIN, INT32_MAX);
    spin(tr("Disabled"), INT32_MIN, INT32_MAX)->setEnabled(false);
    spin(tr("With Units"), 0, 100)->setSuffix(QStringLiteral("%"));
    spin(tr("No Buttons"), INT32_MIN, INT32_MAX)->setButtonSymbols(QAbstractSpinBox::NoButtons);

    page->addSection(tr("Comboboxes"));
    auto* combos = style_helper_detail::centredForm();
    column->addLayout(combos);
    // One model serves all four boxes and belongs to the page. Each box still has its own current
    // row.
    QStandardItemModel* colours = style_helper_detail::colourModel(page);
    // Takes a finished box instead of creating one, because the read-only sample is of another
    // class.
    const auto combo = [page, combos, colours](const QString& label, QComboBox* box) {
        page->registerSample(box);
        box->setModel(colours);
        combos->addRow(label, box);
        return box;
    };
    combo(tr("Normal"), new QComboBox());
    combo(tr("Disabled"), new QComboBox())->setEnabled(false);
    combo(tr("Editable"), new QComboBox())->setEditable(true);
    combo(tr("Read-only"), new ReadOnlyComboBox());
    column->addStretch(1);
}

void StyleHelper::buildItemViewsPage()
{
    StyleHelperPage* page = addSamplePage(3, tr("Item Views"));
    QVBoxLayout* column = page->contentLayout();
    m_listModel = new QStandardItemModel(this);
    m_treeModel = new QStandardItemModel(this);
    m_delegate = new CardTestItemDelegate(this);

    QString text = tr("Some text");
    QString detail = tr("Some detailed text");
    // The item the next tree item goes under. It moves down with each round, so the tree becomes a
    // single chain ten levels deep while the list stays flat.
    QStandardItem* parent = m_treeModel->invisibleRootItem();
    for (int i = 0; i < 10; ++i) {
        // Two items are made per round, since a QStandardItem can belong to one model only.
        for (bool tree : {false, true}) {
            auto* item = new QStandardItem(text);
            item->setData(detail + tr("\n(with an optional extra line)"), Qt::UserRole);
            item->setData(i, CardTestItemDelegate::ColourRole);
            item->setData(false, CardTestItemDelegate::ToggleRole);
            if (tree) {
                parent->appendRow(item);
                parent = item;
                m_treeItems.push_back(item);
            } else {
                m_listModel->appendRow(item);
                m_listItems.push_back(item);
            }
        }
        // Each row is longer than the one before: "Some text", "Some text getting longer", "Some
        // text getting longer and longer" and so on. This shows how the cards deal with text that
        // does not fit.
        const QString more = i == 0 ? tr(" getting longer") : tr(" and longer");
        text += more;
        detail += more;
    }

    auto* tabs = new QTabWidget();
    page->registerSample(tabs);
    auto* list = new QListView();
    list->setModel(m_listModel);
    auto* tree = new QTreeView();
    tree->setModel(m_treeModel);
    tree->setHeaderHidden(true);
    // Opens the items that exist now, so it has to come after the model is filled and set.
    tree->expandAll();
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A view does not own its delegate; the helper does. As both views use this one, each
        // option below acts on the list and the tree together.
        view->setItemDelegate(m_delegate);
        view->setMinimumHeight(240);
        // The rows are drawn on the viewport, so that is the widget to update when a setting
        // changes.
        m_views.push_back(view->viewport());
    }
    tabs->addTab(list, tr("List"));
    tabs->addTab(tree, tr("Tree"));
    column->addWidget(tabs);

    // Captures the helper, not local variables by reference: the handlers that use it run long
    // after this method has returned.
    const auto repaint = [this] {
        for (QWidget* view : m_views)
            view->update();
    };
    // For options that can change the height of a row: the views keep the positions they have
    // worked out, and a repaint alone would draw the new cards in the old places.
    const auto relayout = [list, tree] {
        list->doItemsLayout();
        tree->doItemsLayout();
    };
    const auto option = [page, column, repaint](const QString& label, bool checked, auto apply) {
        auto* box = page->create<QCheckBox>();
        box->setText(label);
        // Set before the connection is made, so the starting state does not call apply. It
        // therefore has to agree with what the delegate and the items start with.
        box->setChecked(checked);
        connect(box, &QCheckBox::toggled, page, [apply, repaint](bool on) {
            apply(on);
            repaint();
        });
        column->addWidget(box);
    };
    // Makes a handler that sets or clears one bit and leaves the others alone: with flags 5 and
    // bit 4, switching off gives 1 and switching on gives 5 again.
    const auto flag = [this](int bit) {
        return [this, bit](bool on) {
            if (on)
                m_delegate->card.flags |= bit;
            else
                m_delegate->card.flags &= ~bit;
        };
    };
    option(tr("Show Detailed Text"), false, [flag, relayout](bool on) { flag(CardStyle::DetailedText)(on); relayout(); });
    option(tr("Single Line Detailed Text"), false,
           [flag, relayout](bool on) { flag(CardStyle::SingleLineDetailedText)(on); relayout(); });
    // A tag has two parts: the flag in the card style, and the colour, which updateStyleOption()
    // supplies only while showLeftColourTag is on. The right tag below works alike.
    option(tr("Show Left Colour Tag"), false, [this, flag](bool on) {
        flag(CardStyle::LeftColourTag)(on);
        m_delegate->showLeftColourTag = on;
    });
    option(tr("Show Right Colour Tag"), false, [this, flag](bool on) {
        flag(CardStyle::RightColourTag)(on);
        m_delegate->showRightColourTag = on;
    });
    option(tr("Show Decoration"), false, flag(CardStyle::Decoration));
    option(tr("Show Hotspot"), false, flag(CardStyle::Hotspot));
    // This switch also governs the presses: editorEvent() looks for actions only while it is on.
    option(tr("Show Actions"), false, [this](bool on) { m_delegate->showActions = on; });
    option(tr("Show Arrow"), false, flag(CardStyle::Arrow));
    // Acts on the items of the list and not on the tree. The changed item flag is what
    // updateStyleOption() reads to draw a row at half opacity.
    option(tr("Enabled"), true, [this](bool on) {
        for (QStandardItem* item : m_listItems)
            item->setEnabled(on);
    });

    auto* sizes = page->create<QComboBox>();
    for (const auto& [name, kind] : style_helper_detail::SIZES) {
        sizes->addItem(tr(name), kind);
        // Selects the entry just added if it is the delegate's present kind. The handler is
        // connected after the loop, so filling the box triggers no layout.
        if (kind == m_delegate->card.kind)
            sizes->setCurrentIndex(sizes->count() - 1);
    }
    connect(sizes, &QComboBox::currentIndexChanged, page, [this, sizes, relayout, repaint] {
        m_delegate->card.kind = sizes->currentData().toInt();
        relayout();
        repaint();
    });
    column->addWidget(sizes);
    auto* refresh = page->create<QPushButton>();
    refresh->setText(tr("Refresh Decorations"));
    connect(refresh, &QPushButton::clicked, this, &StyleHelper::refreshDecorations);
    column->addWidget(refresh, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Needs the ten items in both vectors, so it runs after the loop that creates them.
    refreshDecorations();
}

// Gives rows 1 to 9 fresh random gradients, the same one to the list and the tree item of a row.
// Row 0 is left out and stays an example without an icon.
void StyleHelper::refreshDecorations()
{
    for (size_t k = 1; k < 10; ++k) {
        const QIcon icon(style_helper_detail::gradientPixmap());
        m_listItems[k]->setIcon(icon);
        m_treeItems[k]->setIcon(icon);
    }
}

void StyleHelper::buildBarsPage()
{
    StyleHelperPage* page = addSamplePage(4, tr("Bar Widgets"));
    QVBoxLayout* column = page->contentLayout();
    page->addSection(tr("Scroll Bars"));
    auto* area = new QScrollArea();
    page->registerSample(area);
    auto* big = new QWidget();
    // Larger than the area in both directions, so that both scroll bars have something to scroll.
    big->setFixedSize(1000, 1000);
    area->setWidget(big);
    area->setMinimumHeight(160);
    column->addWidget(area);
    page->addSection(tr("Progress Bars"));
    std::vector<QProgressBar*> bars;
    for (int i = 0; i < 3; ++i) {
        auto* bar = page->create<QProgressBar>();
        // The third bar gets the range 0 to 0, which Qt shows as a busy indicator without an end.
        // The other two run to 500, and only the second shows its text.
        bar->setRange(0, i == 2 ? 0 : 500);
        bar->setTextVisible(i == 1);
        column->addWidget(bar);
        bars.push_back(bar);
    }
    // Owned by the page, so it stops when the bars' page is destroyed. It starts with the gallery
    // and ticks whether or not this page is showing.
    auto* timer = new QTimer(page);
    timer->setObjectName(QStringLiteral("progressTimer"));
    // The vector is copied into the handler because the local one ends with this method. The
    // counter lives in the handler too, and mutable lets it keep its value from tick to tick.
    connect(timer, &QTimer::timeout, page, [bars, counter = 0]() mutable {
        ++counter;
        // Runs from 0 to 499 and starts over: tick 500 gives 0 again. At 10 ms a tick, one sweep
        // takes about five seconds.
        bars[0]->setValue(counter % 500);
        bars[1]->setValue(counter % 500);
        // With no maximum there is nothing to wrap at, so the busy bar takes the plain counter.
        bars[2]->setValue(counter);
    });
    timer->start(10);
    column->addStretch(1);
}

void StyleHelper::buildContainersPage()
{
    StyleHelperPage* page = addSamplePage(5, tr("Containers"));
    page->addSection(tr("Tab widget"));
    auto* tabs = new QTabWidget();
    page->registerSample(tabs);
    auto* button = page->create<QPushButton>();
    button->setText(tr("Button"));
    // The tab widget becomes the parent of each page it is given, so the three widgets need no
    // place in the content layout.
    tabs->addTab(button, tr("Tab 1"));
    tabs->addTab(page->create<QSpinBox>(), tr("Tab 2"));
    tabs->addTab(page->create<QLineEdit>(), tr("Tab 3"));
    page->contentLayout()->addWidget(tabs);
    page->contentLayout()->addStretch(1);
}

void StyleHelper::buildWalkthroughPage()
{
    StyleHelperPage* page = addSamplePage(6, tr("Walkthrough"));
    QVBoxLayout* column = page->contentLayout();
    auto* tip = new WalkthroughToolTip();
    page->registerSample(tip);
    auto* form = style_helper_detail::centredForm();
    auto* title = page->create<QLineEdit>();
    auto* step = page->create<QLineEdit>();
    auto* description = page->create<QLineEdit>();
    auto* position = page->create<QSpinBox>();
    auto* navigation = page->create<QCheckBox>();
    position->setRange(1, 10);
    navigation->setText(tr("Show navigation"));
    form->addRow(tr("Title"), title);
    form->addRow(tr("Step text"), step);
    form->addRow(tr("Description"), description);
    form->addRow(tr("Step"), position);
    form->addRow(QString(), navigation);
    connect(title, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setTitle);
    connect(step, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setStepText);
    connect(description, &QLineEdit::textChanged, tip, &WalkthroughToolTip::setDescription);
    // The box counts from 1 and the tip from 0, so 5 in the box is sent as position 4 of 10. The
    // minimum of 1 set above keeps the difference from going below zero before the unsigned cast.
    connect(position, &QSpinBox::valueChanged, tip, [tip](int value) { tip->setStepPosition(uint64_t(value - 1), 10); });
    connect(navigation, &QCheckBox::toggled, tip, &WalkthroughToolTip::setNavigationEnabled);
    // The fields are filled after the connections are made, so the tip receives its first texts
    // through the same handlers as later edits.
    title->setText(tr("Walkthrough title"));
    step->setText(tr("Walkthrough step text"));
    description->setText(tr("Walkthrough step description text"));
    position->setValue(5);
    tip->setStepPosition(4, 10);
    column->addWidget(tip, 0, Qt::AlignHCenter);
    column->addLayout(form);
    column->addStretch(1);
}

void StyleHelper::buildOverlaysPage()
{
    StyleHelperPage* page = addSamplePage(7, tr("Overlays"));
    QVBoxLayout* column = page->contentLayout();
    const auto button = [page, column](const QString& text) {
        auto* widget = page->create<QPushButton>();
        widget->setText(text);
        column->addWidget(widget, 0, Qt::AlignLeft);
        return widget;
    };
    // Made once and hidden; the button shows this same dialog each time. The button after it
    // creates a new dialog per click.
    auto* nonBlocking = new TestNonBlockingOverlayDialog(this);
    nonBlocking->hide();
    connect(button(tr("Show non-blocking overlay dialog")), &QPushButton::clicked, nonBlocking, &QWidget::show);
    connect(button(tr("Show non-blocking overlay dialog for future")), &QPushButton::clicked, this, [this] {
        auto* dialog = new TestNonBlockingOverlayDialog(this);
        dialog->show();
        auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog);
        FutureVariant* future = promise->future();
        // The handler deletes the future after three seconds, whether or not a button has been
        // pressed by then. This is the case the sample tries out: a future that goes away on its
        // own.
        QTimer::singleShot(3000, this, [future] { delete future; });
    });
    auto* blocking = button(tr("Show blocking message box"));
    auto* blockingResult = new QLabel(tr("Message box not shown yet"), page->content());
    column->addWidget(blockingResult);
    // Shows what execOverlayDialog() returned in the label under the button, so that each way of
    // closing the dialog can be told apart.
    connect(blocking, &QPushButton::clicked, this, [this, blockingResult] {
        auto* dialog = new ZelvoMessageOverlayDialog(this);
        dialog->setTitle(tr("This is a blocking message overlay dialog"));
        dialog->setText(tr("Press any button."));
        dialog->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        const QVariant result = execOverlayDialog(dialog);
        dialog->deleteLater();
        // Checked first because an invalid variant converts to 0, which would end up as an unknown
        // result instead of none.
        if (!result.isValid())
            blockingResult->setText(tr("No result"));
        else if (result.toInt() == QDialogButtonBox::Yes)
            blockingResult->setText(tr("Yes"));
        else if (result.toInt() == QDialogButtonBox::No)
            blockingResult->setText(tr("No"));
        else if (result.toInt() == QDialogButtonBox::Cancel)
            blockingResult->setText(tr("Cancel"));
        else
            blockingResult->setText(tr("Unknown result"));
    });
    auto* custom = button(tr("Show blocking custom message box"));
    auto* customResult = new QLabel(tr("Message box not shown yet"), page->content());
    column->addWidget(customResult);
    connect(custom, &QPushButton::clicked, this, [this, customResult] {
        auto* dialog = new ZelvoMessageOverlayDialog(this);
        dialog->setTitle(tr("This is a blocking custom message overlay dialog"));
        dialog->setText(tr("Press any button."));
        dialog->addButton(QStringLiteral("1"), QDialogButtonBox::AcceptRole);
        dialog->addButton(QStringLiteral("2"), QDialogButtonBox::RejectRole);
        const QVariant result = execOverlayDialog(dialog);
        // The deletion waits until control is back in the event loop. That matters here: the
        // result may point to a button of the dialog, whose text is still read below.
        dialog->deleteLater();
        // The order of the tests counts. An integer can also convert to the button enumeration, so
        // it has to be recognised by its exact type first. A value of another kind gives a null
        // button pointer and falls through to "No result", as an invalid one does.
        if (result.typeId() == QMetaType::Int)
            customResult->setText(QString::number(result.toInt()));
        else if (result.canConvert<QDialogButtonBox::StandardButton>())
            customResult->setText(tr("Standard button pressed"));
        else if (auto* pressed = result.value<QAbstractButton*>())
            customResult->setText(tr("Custom button pressed: %1").arg(pressed->text()));
        else
            customResult->setText(tr("No result"));
    });
    column->addStretch(1);
}
