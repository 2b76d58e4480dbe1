#pragma once

#include <QtGui/QIcon>

#include "helpers/fixture_library/row_action_delegate.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_pages.h"

class FixtureLibraryErrorsModel;

// Rows of the library's load errors: where, and the message below; a row of a broken
// file carries an edit button that opens the file.
class FixtureLibraryErrorItemDelegate : public RowActionDelegate<AbstractZelvoItemDelegate>
{
    Q_OBJECT

public:
    static constexpr int EDIT_ACTION = 0;

    explicit FixtureLibraryErrorItemDelegate(QObject* parent = nullptr);

    void loadIcons();
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
    // The edit button of a row: opens the file when it still exists.
    bool onActionTriggered(const QModelIndex& index) override;

private:
    QIcon m_editIcon;
};

// The problems the fixture library met while it loaded, one row each.
class FixtureLibraryErrorsPage : public HelperListPage
{
    Q_OBJECT

public:
    FixtureLibraryErrorsPage(HelperWidget* helper, FixtureLibraryErrorsModel* model);

    void retranslateUi() override;
    void updateIcons() override;

    FixtureLibraryErrorItemDelegate* delegate() const { return m_delegate; }

private:
    FixtureLibraryErrorsModel* m_model;
    FixtureLibraryErrorItemDelegate* m_delegate;
};
