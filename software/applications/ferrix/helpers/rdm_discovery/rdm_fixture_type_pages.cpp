/*
 * Matches RDM identities to fixture types of the library in two steps. The list page shows the
 * rows of the key mapping model; a click stores the row in a persistent index, sets its footprint
 * on the library proxy and then emits typeRequested. The select page shows that proxy as a tree
 * and writes the activated type back to the mapping model through the same index. The two pages
 * work together only if they are given the same index object and the same proxy.
 */
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QTreeView>

#include "appengine/style/zelvo_app_theme.h"
#include "appengine/style/zelvo_style.h"
#include "fixture_library/fixture_library.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/rdm_discovery/rdm_key_mapping_model.h"
#include "models/fixture_library_items.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "output/fixture_model.h"
#include "widgets/zelvo_header_label.h"

// --- Delegates -------------------------------------------------------------------------------

RdmFixtureTypeDelegate::RdmFixtureTypeDelegate(const FixtureLibrary* library, QObject* parent)
    : AbstractZelvoItemDelegate(parent), m_library(library)
{
    card.flags |= CardStyle::Decoration | CardStyle::DetailedText | CardStyle::Arrow;
    updateIcons();
}

// Keeps both icons in fields so that painting a row needs no theme lookup; has to run again when
// the theme's icons change.
void RdmFixtureTypeDelegate::updateIcons()
{
    m_unknown = ZelvoAppTheme::icon(QStringLiteral("checkmark"));
    m_known = ZelvoAppTheme::icon(QStringLiteral("checkmark_active"));
}

QString RdmFixtureTypeDelegate::identityText(const RdmKey& key)
{
    // Pads with zeros to the given width and upper-cases the digits alone, so the 0x of the text
    // stays lower case: 0x4a with 4 digits gives "004A".
    const auto hex = [](unsigned value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    return tr("Manufacturer 0x%1 Model 0x%2 Personality 0x%3")
        .arg(hex(key.manufacturerId, 4), hex(key.deviceModelId, 4), hex(key.personality, 2));
}

void RdmFixtureTypeDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    const auto type = index.data(RdmKeyMappingModel::FixtureModelKeyRole).value<FixtureModelKey>();
    if (type.isValid()) {
        style.icon = m_known;
        // Without a library the title stays empty, but the row still counts as known.
        style.title = m_library ? m_library->fixtureModelInfo(type).name : QString();
    } else {
        style.icon = m_unknown;
        style.title = tr("Unknown");
        style.titleColour = ZelvoStyle::colour(ZelvoStyle::Negative);
    }
    style.subtitle = identityText(index.data(RdmKeyMappingModel::RdmKeyRole).value<RdmKey>());
}

void RdmSelectFixtureTypeItemDelegate::updateStyleOption(CardStyle& style, const QModelIndex& index) const
{
    ZelvoItemDelegate::updateStyleOption(style, index);
    const QVariant key = index.data(FixtureLibraryRole::FixtureModelKeyRole);
    // The arrow is added to the flags the base class has set, and only for rows that carry a valid
    // type key.
    if (key.canConvert<FixtureModelKey>() && key.value<FixtureModelKey>().isValid())
        style.flags |= CardStyle::Arrow;
}

// --- RdmFixtureTypesPage ---------------------------------------------------------------------

RdmFixtureTypesPage::RdmFixtureTypesPage(HelperWidget* helper, RdmDiscoveryHelperModel& model, SharedEntry entry,
                                         ZelvoFixtureLibraryProxyModel* library)
    : HelperListPage(helper)
    , m_model(model)
    , m_entry(std::move(entry))
    , m_library(library)
    , m_delegate(new RdmFixtureTypeDelegate(model.keyMappingModel()->library(), this))
{
    setObjectName(QStringLiteral("rdmFixtureTypesPage"));
    header()->titleLabel()->setTextFormat(Qt::PlainText);
    header()->subtitleLabel()->setTextFormat(Qt::PlainText);
    setModel(model.keyMappingModel());
    setItemDelegate(m_delegate);
    connect(model.keyMappingModel(), &RdmKeyMappingModel::unknownTypeCountChanged, this,
            &RdmFixtureTypesPage::updateSubtitle);
    // The shared index and the footprint must both be set before typeRequested, because whoever
    // reacts to the signal may enter the select page at once, and its subtitle reads the
    // footprint.
    connect(this, &HelperListPage::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        *m_entry = QPersistentModelIndex(index);
        m_library->setFootprint(index.data(RdmKeyMappingModel::FootprintRole).toUInt());
        emit typeRequested();
    });
}

void RdmFixtureTypesPage::updateSubtitle()
{
    setSubtitle(m_model.hasUnknownTypes() ? tr("Some of the discovered devices are not in the library.")
                                          : tr("All of the discovered devices have been matched to the library."));
}

void RdmFixtureTypesPage::retranslateUi()
{
    setTitle(tr("Identify the fixture types"));
    updateSubtitle();
}

void RdmFixtureTypesPage::updateIcons()
{
    m_delegate->updateIcons();
    // A delegate is no widget and cannot repaint itself, so the view has to redraw its rows to
    // show the new icons.
    view()->viewport()->update();
}

// --- RdmSelectFixtureTypePage ----------------------------------------------------------------

RdmSelectFixtureTypePage::RdmSelectFixtureTypePage(HelperWidget* helper, RdmDiscoveryHelperModel& model,
                                                   RdmFixtureTypesPage::SharedEntry entry,
                                                   ZelvoFixtureLibraryProxyModel* library)
    : HelperTreePage(helper)
    , m_model(model)
    , m_entry(std::move(entry))
    , m_library(library)
    , m_delegate(new RdmSelectFixtureTypeItemDelegate(this))
{
    setObjectName(QStringLiteral("rdmSelectFixtureTypePage"));
    header()->titleLabel()->setTextFormat(Qt::PlainText);
    header()->subtitleLabel()->setTextFormat(Qt::PlainText);
    // onActivated expects a FixtureModelKey, so this names the role that holds one.
    activatedRole = FixtureLibraryRole::FixtureModelKeyRole;
    setModel(m_library);
    view()->setItemDelegate(m_delegate);
    connect(this, &HelperTreePage::activated, this, &RdmSelectFixtureTypePage::onActivated);
}

void RdmSelectFixtureTypePage::onActivated(const QVariant& data)
{
    // Rows without a valid type key are ignored, and the user stays on the page.
    if (!data.canConvert<FixtureModelKey>() || !data.value<FixtureModelKey>().isValid())
        return;
    // A reset of the mapping model, as setDevices does, invalidates the persistent index. The
    // choice is then dropped, but typeChosen is still emitted so that the helper can move on.
    if (m_entry->isValid())
        m_model.keyMappingModel()->setData(*m_entry, data, Qt::EditRole);
    emit typeChosen();
}

void RdmSelectFixtureTypePage::updateSubtitle()
{
    // The footprint is named only when the tree is empty and a footprint is set: no rows at
    // footprint 37 gives "a footprint of 37", no rows at 0 gives an empty subtitle.
    if (m_library->rowCount() > 0)
        setSubtitle(tr("Choose the type that best fits the device."));
    else if (m_library->footprint() != 0)
        setSubtitle(tr("The library contains no fixtures with a footprint of %1.").arg(m_library->footprint()));
    else
        setSubtitle(QString());
}

// A click on the list page can set another footprint between two visits, so the subtitle and the
// expansion are renewed on entering.
void RdmSelectFixtureTypePage::pageEntered()
{
    updateSubtitle();
    expandAll();
}

void RdmSelectFixtureTypePage::retranslateUi()
{
    setTitle(tr("Select a type"));
    updateSubtitle();
}
