#pragma once

#include <memory>
#include <optional>

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include "appengine/services/helper_context.h"
#include "models/fixture_rdm_uids_model.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/validated_input_dialog.h"

namespace Archive {
class ArrayChangeSignal;
class ArrayTransponder;
} // namespace Archive

class ObjectViewWidget;
class UndoManager;
class ZelvoHeaderLabel;
class ZelvoItemDelegate;

// The page that edits the RDM UIDs of one fixture: the fixture's UIDs in a list, Add asks
// for a UID, Delete removes the selected one. Each edit is an undo command gathered by the
// page's own undo manager, so the helper commits the page as one "Edit RDM UIDs" step or
// rolls it back; the list follows the project on every change of the fixtures.
class EditRdmUidsPage : public HelperPage, public FixtureRdmUidsEditIterface
{
    Q_OBJECT

public:
    // Asks for one UID in the form "Manufacturer:Device(:Subdevice)".
    class UidInputDialog : public ValidatedInputDialog
    {
    public:
        // A UID is asked for the fixture: one it or another fixture holds is refused.
        UidInputDialog(int fixtureId, QWidget* parent) : ValidatedInputDialog(parent), m_fixtureId(fixtureId) {}
        QString titleText() const override;
        QString subtitleText() const override { return {}; }
        QString inputLabelText() const override;
        QString errorText() const override;
        QString placeholderText() const override;
        QString refusalOf(const QString& text) const override;

    private:
        int m_fixtureId;
    };

    // The commands go to the undo manager (the engine's), through the page's own.
    EditRdmUidsPage(HelperWidget* helper, UndoManager& undoManager, int fixtureId);
    ~EditRdmUidsPage() override;

    // The edit interface of the list: each becomes an undo command; true when it was done.
    bool addRdmUid(int fixtureId, const Rdm::DeviceId& uid) override;
    bool removeRdmUid(int fixtureId, const Rdm::DeviceId& uid) override;

    // The whole-text pattern of a typed UID.
    static const QRegularExpression& uidPattern();
    // The typed UID, or nothing when the text is not a whole UID.
    static std::optional<Rdm::DeviceId> parseUid(const QString& text);

    FixtureRdmUidsModel& model() { return m_model; }
    ObjectViewWidget* listWidget() const { return m_list; }
    UidInputDialog* inputDialog() const { return m_dialog.data(); }
    ZelvoHeaderLabel* headerLabel() const { return m_header; }
    const QString& fixtureName() const { return m_fixtureName; }

    // The view's Add: the UID dialog as an overlay, waited for.
    void askForUid();
    // The view's Delete: the first selected UID, and the selection is cleared.
    void removeSelected(const QModelIndexList& selection);

    void retranslateUi() override;

private:
    void onFixtureArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onUidEntered(const QVariant& result);
    void updateDeleteAction();

    UndoManager& m_undoManager;
    int m_fixtureId;
    QString m_fixtureName;
    FixtureRdmUidsModel m_model;
    ZelvoHeaderLabel* m_header;
    ObjectViewWidget* m_list;
    ZelvoItemDelegate* m_delegate;
    // On the helper when the page is in one, so it may go first.
    QPointer<UidInputDialog> m_dialog;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

// "Edit RDM UIDs": one page that adds and removes a fixture's RDM UIDs; "Commit" keeps
// them as one undo step, Cancel asks before it throws pending changes away.
class EditRdmUidsHelper : public HelperWidget
{
    Q_OBJECT

public:
    static constexpr HelperPageId PAGE_ID = 0;

    EditRdmUidsHelper(const HelperContext<>& context, int fixtureId, QWidget* parent = nullptr);
    ~EditRdmUidsHelper() override;

    EditRdmUidsPage* uidsPage() const { return m_page; }
    // What Cancel does: false keeps the helper open.
    bool confirmReject();

    void retranslateUi() override;

private:
    EditRdmUidsPage* m_page;
};
