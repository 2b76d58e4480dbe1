/*
 * Builds the helper pages on which the theme and skins of touch stations are chosen, with a
 * carousel that shows the rows of a model one at a time. The pages read their starting values from
 * a shared ThemeModelCoordinator and follow its change signals. A theme choice goes straight back
 * to the coordinator. A skin choice stays in AvailableSkinsWidget until the owner of the page asks
 * for chosenSkin, and presses on tags, tag sets and buttons only go out as signals. The carousel
 * ignores a move to the row it already shows, which ends the round trip between page and
 * coordinator. A skin is looked up within a theme, so the theme has to be set before the skin.
 */
#include "helpers/touch_station/theme_pages.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "appengine/style/zelvo_style.h"
#include "appengine/theme_library.h"
#include "archive/typed_access.h"
#include "helpers/touch_station/station_pages_preview.h"
#include "helpers/touch_station/theme_models.h"
#include "io/project_folder_names.h"
#include "models/theme_library_model.h"
#include "widgets/action_texts.h"
#include "widgets/image_view.h"
#include "widgets/style/tag_set_delegate.h"
#include "widgets/style/zelvo_item_delegate.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"

namespace theme_pages_detail {

// SelectTagsetPage gives this role to its delegate and also reads it on a click, so the row drawn
// and the id sent out come from the same data.
constexpr int OBJECT_ID_ROLE = Qt::UserRole;
constexpr Archive::ArrayId TAG_SET_ARRAY = 46;
constexpr int CAROUSEL_SPACING = 10;

// The layout installs itself on the widget and is owned by it, so call this once for a widget that
// has no layout yet.
QVBoxLayout* zeroMarginColumn(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace theme_pages_detail

namespace tpd = theme_pages_detail;

// --- Carousel ---------------------------------------------------------------------------------

PreviewStationWidget::PreviewStationWidget(QWidget* parent)
    : QWidget(parent),
      m_previousAction(new QAction(this)),
      m_nextAction(new QAction(this)),
      m_previousButton(new QToolButton(this)),
      m_nextButton(new QToolButton(this)),
      m_image(new ImageView(this)),
      m_caption(new QLabel(this))
{
    m_previousAction->setObjectName(QStringLiteral("previousAction"));
    m_nextAction->setObjectName(QStringLiteral("nextAction"));
    // A button takes its icon, texts and enabled state from its default action, so the code below
    // changes the actions and leaves the buttons alone.
    m_previousButton->setDefaultAction(m_previousAction);
    m_nextButton->setDefaultAction(m_nextAction);
    m_previousButton->setAutoRaise(true);
    m_nextButton->setAutoRaise(true);
    connect(m_previousAction, &QAction::triggered, this, &PreviewStationWidget::previous);
    connect(m_nextAction, &QAction::triggered, this, &PreviewStationWidget::next);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tpd::CAROUSEL_SPACING);
    row->addWidget(m_previousButton, 0, Qt::AlignVCenter);
    row->addWidget(m_image, 1);
    row->addWidget(m_nextButton, 0, Qt::AlignVCenter);
    auto* layout = tpd::zeroMarginColumn(this);
    layout->addLayout(row, 1);
    layout->addWidget(m_caption);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFont(ZelvoStyle::titleFont());
    buildIcons();
    // There is no model yet, so this turns both arrows off and shows the still empty placeholder.
    refresh();
}

// The arrow pictures are drawn by the current style for the current pixel ratio, so they have to
// be made again when the style changes. The button icon size comes from the same metric as the
// pictures.
void PreviewStationWidget::buildIcons()
{
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    const auto [left, right] = ZelvoStyle::leftRightArrowIcons(QStyle::PM_LargeIconSize, devicePixelRatioF(), style());
    m_previousAction->setIcon(left);
    m_nextAction->setIcon(right);
    m_previousButton->setIconSize(QSize(size, size));
    m_nextButton->setIconSize(QSize(size, size));
}

bool PreviewStationWidget::event(QEvent* event)
{
    // The base class still gets the event after the icons are rebuilt, as it has its own work to
    // do on a style change.
    if (event->type() == QEvent::StyleChange) {
        buildIcons();
        QWidget::event(event);
        return true;
    }
    return QWidget::event(event);
}

void PreviewStationWidget::setModel(QAbstractItemModel* model)
{
    // Setting the same model again keeps the root and the current row.
    if (model == m_model)
        return;
    // Without this, changes in the old model would go on refreshing the carousel.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_root = QPersistentModelIndex();
    // With the row at -1, the move to row 0 below counts as a change and emits indexChanged even
    // if the old model was at row 0 too. Callers that do not want this to look like a choice
    // connect later or block the signals.
    m_currentRow = -1;
    // A picture drawn again (the pages it shows changed) replaces the one on show.
    if (m_model) {
        connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
        // The arrows lead somewhere only while there is more than one row.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(m_model, signal, this, [this] { updateArrows(); });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateArrows(); });
    }
    setCurrentRow(0);
}

// Puts the carousel on the children of the index; an invalid index means the top level of the
// model. As in setModel, the row is dropped first, so the first child is announced as a new row.
void PreviewStationWidget::setRootIndex(const QModelIndex& index)
{
    m_root = index;
    m_currentRow = -1;
    setCurrentRow(0);
    // setCurrentRow returns early when the new root has no rows, so the arrows are brought up to
    // date here.
    updateArrows();
}

void PreviewStationWidget::setTextRole(int role)
{
    if (role == m_textRole)
        return;
    m_textRole = role;
    refresh();
}

void PreviewStationWidget::setPixmapRole(int role)
{
    if (role == m_pixmapRole)
        return;
    m_pixmapRole = role;
    refresh();
}

// Accepts only a direct child of the root in the carousel's own model; otherwise no row is
// current. An index of the theme library is therefore refused while a preview model on top of it
// is shown, and has to be mapped first.
void PreviewStationWidget::setCurrentIndex(const QModelIndex& index)
{
    if (index.isValid() && index.model() == m_model && index.parent() == QModelIndex(m_root))
        setCurrentRow(index.row());
    else
        setCurrentRow(-1);
}

// The one place where a new row is shown and announced; the other methods that move the carousel
// end here. A row outside the model becomes -1: with 3 rows, a call with 5 leaves no current row.
void PreviewStationWidget::setCurrentRow(int row)
{
    const QModelIndex index = m_model && row >= 0 ? m_model->index(row, 0, m_root) : QModelIndex();
    const int newRow = index.isValid() ? row : -1;
    // This stops the loop in which a choice changes the coordinator, whose signal sets the same
    // row again.
    if (newRow == m_currentRow)
        return;
    // The row is stored and drawn before the signal, so a receiver that calls currentIndex gets
    // the new one.
    m_currentRow = newRow;
    refresh();
    emit indexChanged(index);
}

QModelIndex PreviewStationWidget::currentIndex() const
{
    if (!m_model || m_currentRow < 0)
        return {};
    return m_model->index(m_currentRow, 0, m_root);
}

void PreviewStationWidget::setPlaceholderText(const QString& text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    // The text is put on the image only while no row is shown; otherwise refresh uses it once the
    // row is gone.
    if (!currentIndex().isValid())
        m_image->setText(m_placeholder);
}

void PreviewStationWidget::setCaptionVisible(bool visible)
{
    m_caption->setVisible(visible);
}

void PreviewStationWidget::setArrowTexts(const QString& previous, const QString& next, const QString& onlyOne)
{
    setActionTextAndToolTip(m_previousAction, previous, QString());
    setActionTextAndToolTip(m_nextAction, next, QString());
    m_onlyOne = onlyOne;
    // Arrows that are already off have to take the new reason.
    updateArrows();
}

void PreviewStationWidget::updateArrows()
{
    // No rows at all turn the arrows off just as a single row does, with the same reason text.
    const bool several = rowCount() > 1;
    setEnabledOrSayWhy(m_previousAction, several, m_onlyOne);
    setEnabledOrSayWhy(m_nextAction, several, m_onlyOne);
}

int PreviewStationWidget::rowCount() const
{
    return m_model ? m_model->rowCount(m_root) : 0;
}

void PreviewStationWidget::previous()
{
    int row = m_currentRow;
    // Row 0 and "no row" (-1) both lead to the last row: with 4 rows, row becomes 4 and the
    // carousel goes to 3. With no rows the result is -1, which shows nothing.
    if (row <= 0)
        row = rowCount();
    setCurrentRow(row - 1);
}

void PreviewStationWidget::next()
{
    // From "no row" (-1) this gives 0, the first row. With 4 rows, 3 becomes 4, which is past the
    // end and wraps to 0.
    const int row = m_currentRow + 1;
    setCurrentRow(row < rowCount() ? row : 0);
}

// Draws the current row from the pixmap and text roles, or the placeholder without a row. It emits
// nothing, so it can run on a data or role change without looking like a choice.
void PreviewStationWidget::refresh()
{
    updateArrows();
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        // A row without a picture under this role gives an empty pixmap, which also removes the
        // picture of the row before.
        m_image->setPixmap(index.data(m_pixmapRole).value<QPixmap>());
        const QString text = index.data(m_textRole).toString();
        m_image->setText(text);
        m_caption->setText(text);
    } else {
        m_image->setPixmap(QPixmap());
        m_image->setText(m_placeholder);
        m_caption->clear();
    }
}

// --- Theme page -------------------------------------------------------------------------------

SelectThemePage::SelectThemePage(HelperWidget* helper, ThemeModelCoordinator* coordinator)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_header(new ZelvoHeaderLabel(this)),
      m_carousel(new PreviewStationWidget(this)),
      m_unreadable(new QLabel(this))
{
    m_unreadable->setObjectName(QStringLiteral("unreadableThemesLabel"));
    m_unreadable->setWordWrap(true);
    // The text contains file names, which must not be taken for markup.
    m_unreadable->setTextFormat(Qt::PlainText);
    m_unreadable->hide();
    m_carousel->setModel(m_coordinator->themeLibraryModel());
    // The theme on offer is named under its picture.
    m_carousel->setCaptionVisible(true);
    m_carousel->setPixmapRole(ThemeLibraryModel::PictureRole);
    m_carousel->setTextRole(ThemeLibraryModel::NameRole);
    // Setting the model above put the carousel on row 0; this moves it to the coordinator's theme,
    // or to no row if the library does not have it.
    showCoordinatorTheme();
    auto* layout = tpd::zeroMarginColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_carousel, 1);
    layout->addWidget(m_unreadable);
    connect(m_coordinator, &ThemeModelCoordinator::currentThemeIdChanged, this, [this] { showCoordinatorTheme(); });
    // Connected only after the carousel has its model and row, since otherwise opening the page
    // would choose the first theme for the stations.
    connect(m_carousel, &PreviewStationWidget::indexChanged, this, [this](const QModelIndex& index) {
        // An invalid index gives an invalid variant, so a carousel that loses its row leaves the
        // coordinator's theme as it is.
        const QVariant theme = index.data(ThemeLibraryModel::ThemeUuidRole);
        if (theme.typeId() != QMetaType::QUuid)
            return;
        // The coordinator is told first, so receivers of selectionChanged run after it.
        m_coordinator->setCurrentThemeId(theme.toUuid());
        emit selectionChanged(index);
    });
}

void SelectThemePage::setStationPreview(StationThemePreviewModel* preview)
{
    m_preview = preview;
    ThemeLibraryModel* library = m_coordinator->themeLibraryModel();
    if (m_preview)
        m_preview->setSourceModel(library);
    // Changing the carousel's model is no choice of the user's: the stations keep their theme.
    const QSignalBlocker quiet(m_carousel);
    // The two model classes are unrelated pointer types to the conditional operator, so one side
    // is cast to their common base.
    m_carousel->setModel(m_preview ? static_cast<QAbstractItemModel*>(m_preview) : library);
    // Still under the blocker: the model change left the carousel on row 0, and this returns it to
    // the coordinator's theme unannounced.
    showCoordinatorTheme();
}

void SelectThemePage::pageEntered()
{
    // The pages may have changed on the pages after this one since the themes were drawn.
    if (m_preview)
        m_preview->invalidate();
}

void SelectThemePage::showCoordinatorTheme()
{
    ThemeLibraryModel* library = m_coordinator->themeLibraryModel();
    QModelIndex theme = library ? library->indexOfTheme(m_coordinator->currentThemeId()) : QModelIndex();
    // The theme was found in the library, but the carousel accepts only indexes of the model it
    // shows.
    if (m_preview)
        theme = m_preview->mapFromSource(theme);
    m_carousel->setCurrentIndex(theme);
    m_carousel->setPlaceholderText(placeholderText());
}

// The order of the tests matters: with an empty library the last text would be true as well, but
// would say less.
QString SelectThemePage::placeholderText() const
{
    if (m_coordinator->themesDiffer())
        return tr("Multiple themes selected");
    const ThemeLibraryModel* library = m_coordinator->themeLibraryModel();
    if (!library || library->rowCount() == 0)
        return tr("No themes installed");
    return tr("The station's theme is not installed");
}

QString SelectThemePage::unreadableThemesText() const
{
    const ThemeLibrary* library = m_coordinator->themeLibrary();
    if (!library)
        return {};
    // An absolute path without a file name, to match what QFileInfo::absolutePath gives for a
    // theme file below. It stays empty without a project folder.
    const QString projectThemes =
        library->projectFolder().isEmpty()
            ? QString()
            : QDir(library->projectFolder() + QLatin1Char('/') + QLatin1String(ProjectFolderNames::themesFolderName))
                  .absolutePath();
    QStringList lines;
    for (const UnreadableTheme& theme : library->unreadableThemes()) {
        const QFileInfo file(theme.filePath);
        QString why;
        // Each reason needs its own case here, or the line ends without a cause.
        switch (theme.reason) {
        case UnreadableTheme::CannotUnpack:
            why = tr("the archive is damaged, too large or of an unknown kind");
            break;
        case UnreadableTheme::NoThemeFiles:
            why = tr("it holds no theme.json and theme.rcc");
            break;
        case UnreadableTheme::InvalidManifest:
            why = tr("its theme.json cannot be read");
            break;
        }
        // Compares the folder that directly holds the file, as text. Without a project, every
        // theme counts as one from the installed themes folder.
        const bool inProject = !projectThemes.isEmpty() && file.absolutePath() == projectThemes;
        // Both values go into one arg call, which replaces %1 and %2 in a single pass. With two
        // chained calls, a file name that contains "%2" would itself be filled in.
        lines << (inProject ? tr("The theme \"%1\" in the project's themes folder could not be read and is not "
                                 "offered: %2.")
                            : tr("The theme \"%1\" in the installed themes folder could not be read and is not "
                                 "offered: %2."))
                     .arg(file.fileName(), why);
    }
    // Empty when every archive could be read; retranslateUi hides the label by that.
    return lines.join(QLatin1Char('\n'));
}

// The index belongs to the preview model while one is set, and to the theme library otherwise.
QModelIndex SelectThemePage::currentIndex() const
{
    return m_carousel->currentIndex();
}

void SelectThemePage::retranslateUi()
{
    m_header->setTitle(tr("Select a theme"));
    m_header->setSubtitle(tr("The theme defines the overall layout of the interface."));
    m_carousel->setArrowTexts(tr("Previous theme"), tr("Next theme"), tr("Only one theme is installed."));
    m_carousel->setPlaceholderText(placeholderText());
    // The label is filled only here, so its list is as old as the last call of retranslateUi.
    const QString unreadable = unreadableThemesText();
    m_unreadable->setText(unreadable);
    m_unreadable->setVisible(!unreadable.isEmpty());
}

// --- Skin carousel ----------------------------------------------------------------------------

AvailableSkinsWidget::AvailableSkinsWidget(ThemeLibraryModel* library, QWidget* parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_library(library), m_carousel(new PreviewStationWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_carousel);
    m_carousel->setModel(m_library);
    m_carousel->setTextRole(ThemeLibraryModel::NameRole);
    m_carousel->setPixmapRole(ThemeLibraryModel::PictureRole);
    // The top-level rows of the library are themes, not skins, so row 0, which setModel has just
    // shown, is dropped again until setTheme gives a theme as root.
    m_carousel->setCurrentRow(-1);
    m_carousel->setEnabled(false);
    // The arrows change nothing but m_chosen. The widget has no signal for it, so its owner reads
    // chosenSkin when the choice is to be used.
    connect(m_carousel, &PreviewStationWidget::indexChanged, this, [this](const QModelIndex& index) {
        // Without a current row no skin is chosen.
        m_chosen = index.isValid() ? Touch::SkinId(index.data(ThemeLibraryModel::SkinNumberRole).toInt())
                                   : Touch::NO_SKIN_ID;
    });
}

void AvailableSkinsWidget::setTheme(const QUuid& themeId)
{
    // A null id equals the initial m_themeId, so on a new widget it returns here and the carousel
    // stays off, as the constructor left it.
    if (themeId == m_themeId)
        return;
    m_themeId = themeId;
    const QModelIndex theme = m_library ? m_library->indexOfTheme(themeId) : QModelIndex();
    m_carousel->setRootIndex(theme);
    // Without a known theme there are no skins to step through.
    m_carousel->setEnabled(theme.isValid());
    m_carousel->setCurrentIndex(m_library ? m_library->indexOfSkin(themeId, m_chosen) : QModelIndex());
    // The placeholder depends on the theme, so the texts are chosen again.
    retranslateUi();
}

void AvailableSkinsWidget::setSkin(Touch::SkinId skin)
{
    if (skin == m_chosen)
        return;
    m_chosen = skin;
    m_carousel->setCurrentIndex(m_library ? m_library->indexOfSkin(m_themeId, skin) : QModelIndex());
}

void AvailableSkinsWidget::retranslateUi()
{
    m_carousel->setArrowTexts(tr("Previous skin"), tr("Next skin"), tr("The theme has only one skin."));
    // The placeholder shows only without a current row, and this picks the reason. A null id
    // stands for stations with different themes, and an id the library cannot find for a theme
    // that is not installed.
    if (m_themeId.isNull())
        m_carousel->setPlaceholderText(tr("Multiple themes selected"));
    else if (!m_library || !m_library->indexOfTheme(m_themeId).isValid())
        m_carousel->setPlaceholderText(tr("The station's theme is not installed"));
    else
        m_carousel->setPlaceholderText(tr("Multiple skins selected"));
}

// --- Tag list ---------------------------------------------------------------------------------

SelectSkinTagWidget::SelectSkinTagWidget(ThemeModelCoordinator* coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_view(new QListView(this)), m_delegate(new ZelvoItemDelegate(this))
{
    auto* layout = tpd::zeroMarginColumn(this);
    layout->addWidget(m_view);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // A click is the choice itself and is passed on as tagSelected, so no row stays marked.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_delegate->secondTextRole = TaggedSkinsModel::SkinTextRole;
    m_delegate->card.flags |= CardStyle::DetailedText;
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_coordinator->taggedSkinsModel());
    // The signal connected below reports later changes only, so the present tag set is applied by
    // hand.
    followTagSet();
    connect(m_coordinator, &ThemeModelCoordinator::currentSkinTagsetChanged, this, [this] { followTagSet(); });
    connect(m_view, &QListView::clicked, this, &SelectSkinTagWidget::tagSelected);
}

void SelectSkinTagWidget::followTagSet()
{
    const auto& tagSet = m_coordinator->currentSkinTagset();
    // The test is for presence, not value, so a tag set with id 0 counts. Without a single tag set
    // the root is invalid and the view lists the top level, but SetSkinMainPage then has its stack
    // on m_multipleLabel instead.
    m_view->setRootIndex(tagSet ? m_coordinator->taggedSkinsModel()->indexOfTagSet(*tagSet) : QModelIndex());
}

// --- Skin checkpoint --------------------------------------------------------------------------

SetSkinMainPage::SetSkinMainPage(HelperWidget* helper, ThemeModelCoordinator* coordinator)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_header(new ZelvoHeaderLabel(this)),
      m_stack(new QStackedWidget(this)),
      m_defaultSkins(new AvailableSkinsWidget(coordinator->themeLibraryModel(), this)),
      m_tags(new SelectSkinTagWidget(coordinator, this)),
      m_multipleLabel(new ZelvoSubtitleLabel(this)),
      m_defaultSkinButton(new CardButton(this)),
      m_linkButton(new CardButton(this))
{
    const auto& tagSet = m_coordinator->currentSkinTagset();
    // No value means the stations link different tag sets, and INVALID_OBJECT means that skins
    // follow no tags. Any other id, 0 included, gives TaggedSkins.
    m_state = !tagSet ? MultipleTagSets : (*tagSet == Archive::INVALID_OBJECT ? SingleSkin : TaggedSkins);

    auto* single = new QWidget(m_stack);
    tpd::zeroMarginColumn(single)->addWidget(m_defaultSkins, 1);
    auto* tagged = new QWidget(m_stack);
    QVBoxLayout* taggedLayout = tpd::zeroMarginColumn(tagged);
    taggedLayout->addWidget(m_tags, 1);
    taggedLayout->addWidget(m_defaultSkinButton);
    // The pages are added in the order of the PageState values 0, 1 and 2, because m_state is used
    // directly as the stack index. A new state needs its page at the matching place.
    m_stack->addWidget(single);
    m_stack->addWidget(tagged);
    m_stack->addWidget(m_multipleLabel);
    m_stack->setCurrentIndex(m_state);

    auto* layout = tpd::zeroMarginColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_linkButton);

    // The theme goes first: setSkin looks the skin up in the widget's theme and would find no row
    // without it.
    m_defaultSkins->setTheme(m_coordinator->currentThemeId());
    m_defaultSkins->setSkin(m_coordinator->currentDefaultSkin());
    connect(m_coordinator, &ThemeModelCoordinator::currentThemeIdChanged, m_defaultSkins, &AvailableSkinsWidget::setTheme);
    connect(m_coordinator, &ThemeModelCoordinator::currentDefaultSkinChanged, m_defaultSkins,
            &AvailableSkinsWidget::setSkin);

    // Counted once at construction; the class does not look again if the number of tag sets
    // changes later.
    m_linkButton->setVisible(Archive::objectCount(tpd::TAG_SET_ARRAY) > 0);
    // The theme id is null while the stations show different themes, and skins cannot be linked to
    // tags until one theme is chosen.
    m_linkButton->setEnabled(!m_coordinator->currentThemeId().isNull());
    connect(m_coordinator, &ThemeModelCoordinator::currentThemeIdChanged, this,
            [this](const QUuid& theme) { m_linkButton->setEnabled(!theme.isNull()); });
    connect(m_coordinator, &ThemeModelCoordinator::currentSkinTagsetChanged, this,
            &SetSkinMainPage::onSkinTagsetChanged);

    connect(m_defaultSkinButton, &CardButton::pressed, this, &SetSkinMainPage::defaultSkinChangeRequested);
    connect(m_tags, &SelectSkinTagWidget::tagSelected, this, &SetSkinMainPage::tagPressed);
    // m_state is read at the moment of the press: SingleSkin asks for TaggedSkins, and the other
    // two states ask for SingleSkin. This is only a request; the page itself changes when the
    // coordinator reports a new tag set.
    connect(m_linkButton, &CardButton::pressed, this,
            [this] { emit stateChangeRequested(m_state == SingleSkin ? TaggedSkins : SingleSkin); });
}

// The skin the carousel is on, which may differ from the coordinator's default skin until the
// owner of the page takes it over.
Touch::SkinId SetSkinMainPage::chosenSkin() const
{
    return m_defaultSkins->chosenSkin();
}

void SetSkinMainPage::onSkinTagsetChanged(Archive::ObjectId tagSetId)
{
    // The signal carries a definite id, so MultipleTagSets can be left here but never entered
    // again.
    const PageState state = tagSetId == Archive::INVALID_OBJECT ? SingleSkin : TaggedSkins;
    // Going from one tag set to another stays in TaggedSkins; the tag list follows the new set by
    // its own connection.
    if (state == m_state)
        return;
    m_state = state;
    m_stack->setCurrentIndex(m_state);
    updateStateTexts();
}

// MultipleTagSets shares the texts of TaggedSkins. Its button therefore offers to unlink, which
// matches the SingleSkin request it sends in that state.
void SetSkinMainPage::updateStateTexts()
{
    if (m_state == SingleSkin) {
        m_header->setTitle(tr("Select a skin"));
        m_header->setSubtitle(tr("The skin defines a particular appearance for the theme."));
        m_linkButton->setText(tr("Link skins to tags"));
    } else {
        m_header->setTitle(tr("Assign skins to tags"));
        m_header->setSubtitle(tr("When a tag is active, the device will use the assigned skin."));
        m_linkButton->setText(tr("Unlink skins from tags"));
    }
}

void SetSkinMainPage::retranslateUi()
{
    m_multipleLabel->setText(tr("Multiple tag sets selected"));
    m_defaultSkinButton->setText(tr("Select a different default skin"));
    updateStateTexts();
}

// --- Tag set choice ---------------------------------------------------------------------------

SelectTagsetPage::SelectTagsetPage(HelperWidget* helper, ThemeModelCoordinator* coordinator)
    : HelperListPage(helper), m_delegate(new TagSetDelegate(this))
{
    m_delegate->tagSetRole = tpd::OBJECT_ID_ROLE;
    setItemDelegate(m_delegate);
    // The same model as in SelectSkinTagWidget, but no root is set here, while that list is put
    // under one tag set.
    setModel(coordinator->taggedSkinsModel());
    connect(this, &HelperListPage::clicked, this, [this](const QModelIndex& index) {
        // A row the model does not enable cannot be chosen, so a click on it is dropped.
        if (!(index.flags() & Qt::ItemIsEnabled))
            return;
        emit tagSetPressed(Archive::ObjectId(index.data(tpd::OBJECT_ID_ROLE).toInt()));
    });
}

void SelectTagsetPage::retranslateUi()
{
    setTitle(tr("Which tags will select the active skin?"));
}

// --- Default skin and skin of a tag -----------------------------------------------------------

SetDefaultSkinPage::SetDefaultSkinPage(HelperWidget* helper, ThemeModelCoordinator* coordinator)
    : HelperPage(helper),
      m_title(new ZelvoTitleLabel(this)),
      m_skins(new AvailableSkinsWidget(coordinator->themeLibraryModel(), this))
{
    auto* layout = tpd::zeroMarginColumn(this);
    layout->addWidget(m_title);
    layout->addWidget(m_skins, 1);
    // The theme comes before the skin here too, as the skin is looked up in it.
    m_skins->setTheme(coordinator->currentThemeId());
    m_skins->setSkin(coordinator->currentDefaultSkin());
    connect(coordinator, &ThemeModelCoordinator::currentThemeIdChanged, m_skins, &AvailableSkinsWidget::setTheme);
    connect(coordinator, &ThemeModelCoordinator::currentDefaultSkinChanged, m_skins, &AvailableSkinsWidget::setSkin);
}

// Nothing on this page writes the choice to the coordinator; whoever handles the finish button has
// to fetch it here.
Touch::SkinId SetDefaultSkinPage::chosenSkin() const
{
    return m_skins->chosenSkin();
}

void SetDefaultSkinPage::retranslateUi()
{
    m_title->setText(tr("Select your default skin"));
    setFinishButtonText(tr("Select"));
}

SelectSkinForTagPage::SelectSkinForTagPage(HelperWidget* helper, ThemeModelCoordinator* coordinator)
    : HelperPage(helper),
      m_coordinator(coordinator),
      m_title(new ZelvoTitleLabel(this)),
      m_skins(new AvailableSkinsWidget(coordinator->themeLibraryModel(), this))
{
    auto* layout = tpd::zeroMarginColumn(this);
    layout->addWidget(m_title);
    layout->addWidget(m_skins, 1);
    m_skins->setTheme(coordinator->currentThemeId());
    connect(coordinator, &ThemeModelCoordinator::currentThemeIdChanged, m_skins, &AvailableSkinsWidget::setTheme);
    // The skin depends on the tag, so it is not set at construction but each time the coordinator
    // reports another tag. The title names the tag and has to change along with it.
    connect(coordinator, &ThemeModelCoordinator::currentTagChanged, this, [this](Archive::ObjectId tag) {
        const QModelIndex row = m_coordinator->taggedSkinsModel()->indexOfTag(tag);
        m_skins->setSkin(Touch::SkinId(row.data(TaggedSkinsModel::SkinRole).toInt()));
        updateTitle();
    });
}

Touch::SkinId SelectSkinForTagPage::chosenSkin() const
{
    return m_skins->chosenSkin();
}

void SelectSkinForTagPage::updateTitle()
{
    // Reads the tag from the coordinator and not from the signal's argument, so the coordinator
    // must have stored the new tag before it emits currentTagChanged. This also lets retranslateUi
    // rebuild the title at any time.
    const QModelIndex row = m_coordinator->taggedSkinsModel()->indexOfTag(m_coordinator->currentTag());
    // If the tag has no row, its name is empty and the title ends after the fixed words.
    m_title->setText(tr("Select a skin for %1").arg(row.data(Qt::DisplayRole).toString()));
}

void SelectSkinForTagPage::retranslateUi()
{
    updateTitle();
    setFinishButtonText(tr("Select"));
}
