#pragma once

#include <memory>
#include <optional>

#include <QtCore/QRegularExpression>

#include "models/fixture_rdm_uids_model.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/validated_input_dialog.h"

namespace Archive {
class ArrayChangeSignal;
class ArrayTransponder;
} // namespace Archive

class ObjectViewWidget;
class UndoManager;
class ZelvoHeaderLabel;

// The page that edits the RDM UIDs of one fixture: the fixture's UIDs in a list, Add asks
// for a UID, Delete removes the selected one. Each edit is an undo command on the page's
// own undo manager, so the helper can commit or roll back the page as a whole; the list
// follows the project whenever a commit changes the fixture.
class EditRdmUidsPage : public HelperPage, public FixtureRdmUidsEditIterface
{
    Q_OBJECT

public:
    // Asks for one UID in the form "Manufacturer:Device(:Subdevice)".
    class UidInputDialog : public ValidatedInputDialog
    {
    public:
        using ValidatedInputDialog::ValidatedInputDialog;
        QString titleText() const override;
        QString subtitleText() const override { return {}; }
        QString inputLabelText() const override;
        QString errorText() const override;
        QString placeholderText() const override;
    };

    // The commands go to the undo manager (the engine's), through the page's own.
    EditRdmUidsPage(HelperWidget* helper, UndoManager& undoManager, int fixtureId);
    ~EditRdmUidsPage() override;

    // The edit interface of the list: each becomes an undo command.
    void addRdmUid(int fixtureId, const Rdm::DeviceId& uid) override;
    void removeRdmUid(int fixtureId, const Rdm::DeviceId& uid) override;

    // The typed UID, or nothing when the text is not a whole UID.
    static std::optional<Rdm::DeviceId> parseUid(const QString& text);

    FixtureRdmUidsModel& model() { return m_model; }
    ObjectViewWidget* listWidget() const { return m_list; }
    UidInputDialog* inputDialog() const { return m_dialog; }

    void retranslateUi() override;

private:
    void onFixtureArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onUidEntered(const QVariant& result);

    UndoManager& m_undoManager;
    int m_fixtureId;
    FixtureRdmUidsModel m_model;
    ZelvoHeaderLabel* m_header;
    ObjectViewWidget* m_list;
    UidInputDialog* m_dialog;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};
