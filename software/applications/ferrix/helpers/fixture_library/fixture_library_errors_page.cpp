#include "helpers/fixture_library/fixture_library_errors_page.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QStyle>

#include "appengine/style/zelvo_app_theme.h"
#include "models/fixture_library_errors_model.h"
#include "widgets/zelvo_header_label.h"

// --- FixtureLibraryErrorItemDelegate ---------------------------------------------------------

FixtureLibraryErrorItemDelegate::FixtureLibraryErrorItemDelegate(QObject* parent) : RowActionDelegate(parent)
{
    card.flags |= CardStyle::DetailedText;
    secondTextRole = FixtureLibraryErrorsModel::MessageRole;
    loadIcons();
}

void FixtureLibraryErrorItemDelegate::loadIcons()
{
    m_editIcon = ZelvoAppTheme::icon(QStringLiteral("edit"));
}

void FixtureLibraryErrorItemDelegate::updateStyleOption(CardStyle& row, const QModelIndex& index) const
{
    // Paths differ at their ends: keep both.
    row.elideMode = Qt::ElideMiddle;
    if (!index.data(FixtureLibraryErrorsModel::InternalRole).toBool())
        row.actions.append({EDIT_ACTION, m_editIcon, int(QStyle::State_Enabled)});
}

bool FixtureLibraryErrorItemDelegate::onActionTriggered(const QModelIndex& index)
{
    const QString path = index.data(FixtureLibraryErrorsModel::FileRole).toString();
    // A file deleted or moved since the library loaded is passed over.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

// --- FixtureLibraryErrorsPage ----------------------------------------------------------------

FixtureLibraryErrorsPage::FixtureLibraryErrorsPage(HelperWidget* helper, FixtureLibraryErrorsModel* model)
    : HelperListPage(helper), m_model(model), m_delegate(new FixtureLibraryErrorItemDelegate(this))
{
    setModel(model);
    activatedRole = FixtureLibraryErrorsModel::FileRole;
    setItemDelegate(m_delegate);
}

void FixtureLibraryErrorsPage::retranslateUi()
{
    setTitle(tr("Fixture library errors"));
    const int errors = m_model ? m_model->rowCount() : 0;
    setSubtitle(tr("There are %n error(s) in the fixture library.", nullptr, errors));
}

void FixtureLibraryErrorsPage::updateIcons()
{
    m_delegate->loadIcons();
}
