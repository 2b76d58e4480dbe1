#pragma once

#include <functional>
#include <optional>

#include <QtCore/QString>

#include "korvel_widgets/property/abstract_property_model.h"

class QAction;

// The custom SSL certificate of the open project: the controllers install the file
// "custom_certificate/certificate.pem" of the project's working folder on their web
// servers, and it is packed and uploaded with the project. The editor holds the choice
// the user makes on the web-interface page as a pending change, and writes it only when
// that page is committed. The file holds the private key of the certificate, so it is
// kept readable by its owner alone.
//
// Property 0 is the pending file: absent (invalid) while nothing is pending, a path to
// install, or an empty text to remove the certificate. Action 0 sets or edits the
// certificate, action 1 clears it.
class WebInterfacePropertiesEditor : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        PendingCertificatePath = 0,
    };
    enum ActionId
    {
        SetCertificateAction = 0,
        ClearCertificateAction = 1,
    };

    static constexpr const char* FOLDER_NAME = "custom_certificate";
    static constexpr const char* FILE_NAME = "certificate.pem";

    // For the open project's working folder.
    explicit WebInterfacePropertiesEditor(QObject* parent = nullptr);
    // For a given working folder; an empty one (no project) holds no certificate and
    // installs none.
    WebInterfacePropertiesEditor(const QString& workingFolder, QObject* parent);
    ~WebInterfacePropertiesEditor() override;

    QVariant value(int propertyId) const override;
    // Property 0 takes the text as the pending change; other ids are refused.
    bool setValue(int propertyId, const QVariant& value) override;
    QList<int> propertyIds() const override;
    QAction* action(int actionId) const override;
    void retranslate() override;

    // Forgets the pending change and looks at the installed file again.
    void revert();
    // Writes the pending change into the working folder: the chosen file is checked again
    // and its checked bytes replace the certificate in one rename, so that a failure
    // leaves the previous certificate as it was. False (with an error text, the pending
    // change kept) when the change could not be made.
    bool apply();

    // Takes a written change as a step that can be undone (redo writes the new content,
    // undo the one before) instead of marking the project modified past the undo history.
    using ChangeRecorder = std::function<void(std::function<void()> redo, std::function<void()> undo)>;
    void setChangeRecorder(ChangeRecorder recorder) { m_recorder = std::move(recorder); }

    const QString& folderPath() const { return m_folderPath; }
    const QString& certificatePath() const { return m_certificatePath; }
    bool isInstalled() const { return m_installed; }
    const std::optional<QString>& pendingPath() const { return m_pendingPath; }
    bool hasCertificate() const;
    // Why the last apply failed; empty after a success or a revert.
    const QString& errorText() const { return m_errorText; }

signals:
    void errorTextChanged(QString text);

private:
    void onClearTriggered();
    void updateActions();
    void setErrorText(const QString& text);
    bool writeCertificate(QByteArray& checked);

    ChangeRecorder m_recorder;
    QString m_folderPath;
    QString m_certificatePath;
    bool m_installed = false;
    std::optional<QString> m_pendingPath;
    QAction* m_setAction;
    QAction* m_clearAction;
    QString m_errorText;
};
