#pragma once

#include <QtCore/QSet>
#include <QtCore/QUuid>

#include "archive/archive_ids.h"

class FileArchive;
class ProgressHandler;
class WorkingFolder;

// Adds the pre-rendered frame-array files of one controller to content written for it:
// "framearrays/{uuid}.fa" from the working folder's "framearrays/{uuid}.ffa", or an empty
// entry of that name when the receiver already holds the file. Nothing is added when the
// project has no frame arrays or the target is no controller that plays matrix effects.
// False when the progress handler reports cancellation, or when a file cannot be added:
// then errorText, when given, names the file and the reason, as content must not go out
// without a matrix effect the controller will look for.
bool saveControllerFrameArrays(const WorkingFolder& project, FileArchive& archive, Archive::ObjectId controllerId,
                               const QSet<QUuid>& heldFiles, ProgressHandler* progress, QString* errorText = nullptr);
