#pragma once

#include <functional>

#include <QtCore/QModelIndex>
#include <QtCore/QPointer>

#include "widgets/util/helper/helper_page.h"
#include "widgets/validated_input_dialog.h"

class DirectConnectAddressesModel;
class ObjectViewWidget;
class QSortFilterProxyModel;
class UndoManager;
class ZelvoHeaderLabel;
class ZelvoItemDelegate;

// The addresses (IPv4 or host name, optionally with a port) at which the program looks
// for controllers directly, with Add and Delete. The edits made while the page is current
// become one undo step, "Edit direct connection addresses", when it is left forward or
// the helper finishes, and are rolled back when it is left back or the helper is
// cancelled.
class FindDevicePage : public HelperPage
{
    Q_OBJECT

public:
    // Asks for one address; only text that is a whole address is accepted.
    class AddressInputDialog : public ValidatedInputDialog
    {
    public:
        using ValidatedInputDialog::ValidatedInputDialog;
        QString titleText() const override;
        QString subtitleText() const override;
        QString inputLabelText() const override;
        QString errorText() const override;
        QString placeholderText() const override;
    };

    FindDevicePage(HelperWidget* helper, UndoManager& undoManager, DirectConnectAddressesModel& addresses);
    ~FindDevicePage() override;

    void updateSubtitle();
    void retranslateUi() override;
    // A sub-page of a device list: Finish keeps the addresses and Cancel drops them
    // (asking first when the page holds any), both going back to the list page, never
    // closing the helper. `accepted` runs after Finish went back.
    void returnTo(HelperPageId listPage, std::function<void()> accepted = {});

    ObjectViewWidget* listWidget() const { return m_list; }
    AddressInputDialog* addressDialog() const { return m_dialog.data(); }
    ZelvoHeaderLabel* header() const { return m_header; }

private:
    void askForAddress();
    void onAddressEntered(const QVariant& result);
    void removeSelected(const QModelIndexList& selection);
    void updateDeleteAction();

    UndoManager& m_undoManager;
    ZelvoHeaderLabel* m_header;
    ObjectViewWidget* m_list;
    QSortFilterProxyModel* m_sorted;
    ZelvoItemDelegate* m_delegate;
    QPointer<AddressInputDialog> m_dialog;
};
