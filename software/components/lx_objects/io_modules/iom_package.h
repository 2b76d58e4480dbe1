#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "core/software_version.h"

class InStream;
class OutStream;

// A person named in an IO module's package.
struct IoMContributor : Archive::PersistentValue<282, "IoMContributor">
{
    // Name, e-mail, then the web address as its fully encoded text; framed by 282.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMContributor&) const = default;

    QString name;
    QString email;
    QUrl url;
};

// The package description of an IO module: its identity, versions, texts, people and
// scripts.
struct IoMPackage : Archive::PersistentValue<283, "IoMPackage">
{
    // From this interface version on, mainScript runs once per instance and the module
    // has a main script of its own besides.
    static constexpr SoftwareVersion INSTANCE_SCRIPT_API_VERSION{2, 0, 0};

    bool mainScriptIsInstanceScript() const { return apiVersion >= INSTANCE_SCRIPT_API_VERSION; }
    // The controller script API version whose namespace the module's sandboxes offer.
    uint16_t controllerApiVersion() const { return packageWord; }

    // The fields inside frame 283 (which the IO module opens); what an older stream
    // lacks stays at its default.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMPackage&) const = default;

    QUuid uuid;
    SoftwareVersion version;
    SoftwareVersion apiVersion;
    uint16_t packageWord = 0;
    QString name;
    QString text2;
    IoMContributor author;
    std::vector<IoMContributor> contributors;
    QString text3;
    QString text4;
    QString text5;
    QString mainScript;
    QString moduleMainScript;
    std::set<QString> fileNames;
};
