#pragma once

#include <memory>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"

class CardButton;
class NodeEditor;
class NodeUserDatabaseModel;
class NodeUserEditor;
class PasswordEditValidator;
class PasswordEditWidget;
class QCheckBox;
class QLabel;
class SwitchControl;
class UsernameEditValidator;
class UsernameEditWidget;
class ZelvoHeaderLabel;
class ZelvoMessageOverlayDialog;
class ZelvoTitleLabel;

// The rights of a controller account in words: "Admin", "Status", "Control" of the set
// bits, joined with ", "; "No permissions" for none.
QString permissionsText(uint32_t permissions);

// A controller's user in the list: the name, and its rights on the second line.
class NodeUserItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    using AbstractZelvoItemDelegate::AbstractZelvoItemDelegate;
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;
};

// Initialises the security of a controller that has none yet: with the switch on, with a
// first (administrator) account; with it off, without accounts, so security stays off. A
// Commit the controller refuses keeps the page and says so.
class SecurityInitialisationPage : public HelperPage
{
    Q_OBJECT

public:
    SecurityInitialisationPage(HelperWidget* helper, NodeEditor& editor);
    ~SecurityInitialisationPage() override;

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    bool isValid() const override;
    // The first entry to put right, in the words of its error where it shows one.
    QString invalidReason() const override;
    void retranslateUi() override;

    SwitchControl* securitySwitch() const { return m_switch; }
    UsernameEditWidget* usernameWidget() const { return m_username; }
    PasswordEditWidget* passwordWidget() const { return m_password; }
    ZelvoHeaderLabel* headerLabel() const { return m_header; }
    QLabel* questionLabel() const { return m_question; }
    const std::shared_ptr<UsernameEditValidator>& usernameValidator() const { return m_usernameValidator; }
    const std::shared_ptr<PasswordEditValidator>& passwordValidator() const { return m_passwordValidator; }
    // Why the last Commit changed nothing, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_overlay.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void onSwitchToggled(bool on);
    void resetEntries();
    bool commit();

    NodeEditor& m_editor;
    std::shared_ptr<UsernameEditValidator> m_usernameValidator;
    std::shared_ptr<PasswordEditValidator> m_passwordValidator;
    ZelvoHeaderLabel* m_header;
    QLabel* m_question;
    SwitchControl* m_switch;
    UsernameEditWidget* m_username;
    PasswordEditWidget* m_password;
    QPointer<ZelvoMessageOverlayDialog> m_overlay;
};

// The accounts of a controller: Add, Edit and Delete work through the user editor, whose
// started edits the helper shows on the user and guest pages; the guest card opens the
// guest permissions. Without accounts security is off, which the empty list says.
class UserDatabasePage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    // The editors outlive the page.
    UserDatabasePage(HelperWidget* helper, NodeEditor& editor, NodeUserEditor& userEditor);
    ~UserDatabasePage() override;

    void setAddActionText(QAction* action) override;
    void setEditActionText(QAction* action) override;
    void setDeleteActionText(QAction* action) override;
    void retranslateUi() override;

    // The view's actions.
    void createUser();
    void editSelectedUser();
    void deleteSelectedUser();
    void editGuest();

    NodeUserDatabaseModel* model() const { return m_model; }
    ObjectViewWidget* listWidget() const { return m_list; }
    CardButton* guestCard() const { return m_guestCard; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    const QStringList& selectedNames() const { return m_selectedNames; }
    // The message shown last, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_overlay.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void showOverlay(const QString& title, const QString& text);
    void closeOverlay();

    NodeEditor& m_editor;
    NodeUserEditor& m_userEditor;
    NodeUserDatabaseModel* m_model;
    ZelvoTitleLabel* m_title;
    ObjectViewWidget* m_list;
    NodeUserItemDelegate* m_delegate;
    CardButton* m_guestCard;
    QStringList m_selectedNames;
    QPointer<ZelvoMessageOverlayDialog> m_overlay;
};

// Creates an account or changes one: name, password (left empty, an existing account
// keeps its own) and rights, each right implying those below it. A save the controller
// refuses keeps the page, with what was typed, and says that nothing changed.
class EditUserPage : public HelperPage
{
    Q_OBJECT

public:
    EditUserPage(HelperWidget* helper, NodeUserEditor& editor);
    ~EditUserPage() override;

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    bool isValid() const override;
    // As on the security page.
    QString invalidReason() const override;
    void retranslateUi() override;

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    UsernameEditWidget* usernameWidget() const { return m_username; }
    PasswordEditWidget* passwordWidget() const { return m_password; }
    QCheckBox* statusBox() const { return m_boxes[0]; }
    QCheckBox* controlBox() const { return m_boxes[1]; }
    QCheckBox* adminBox() const { return m_boxes[2]; }
    // Why the last save changed nothing, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_overlay.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    bool editsExistingUser() const;
    bool nameIsFine() const;
    bool passwordIsFine(bool validated) const;
    void showPermissions();
    bool save();

    NodeUserEditor& m_editor;
    ZelvoTitleLabel* m_title;
    UsernameEditWidget* m_username;
    PasswordEditWidget* m_password;
    QLabel* m_permissionsLabel;
    QCheckBox* m_boxes[3];
    QPointer<ZelvoMessageOverlayDialog> m_overlay;
};

// The rights of the controller's web interface for users who are not logged in.
class EditGuestUserPage : public HelperPage
{
    Q_OBJECT

public:
    EditGuestUserPage(HelperWidget* helper, NodeUserEditor& editor);
    ~EditGuestUserPage() override;

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    ZelvoHeaderLabel* headerLabel() const { return m_header; }
    QCheckBox* statusBox() const { return m_boxes[0]; }
    QCheckBox* controlBox() const { return m_boxes[1]; }
    // Why the last Commit changed nothing, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_overlay.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showPermissions();

    NodeUserEditor& m_editor;
    ZelvoHeaderLabel* m_header;
    QCheckBox* m_boxes[2];
    QPointer<ZelvoMessageOverlayDialog> m_overlay;
};
